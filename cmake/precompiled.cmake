# The Qt headers are most of what a source file costs to compile. They are precompiled once, and
# every C++ library, program and test of the build takes them from there (all of them are
# compiled as position-independent code, which Qt asks of its users). QtTest is left out: its
# headers read QT_TESTCASE_BUILDDIR, which differs per test, and a precompiled header is not used
# where a macro it reads is defined otherwise than when it was built. For the same reason QtSql
# comes without its delegate header, which reads QT_WIDGETS_LIB.
set(QZW_PCH_HEADERS
    "$<$<COMPILE_LANGUAGE:CXX>:<QtCore/QtCore$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtGui/QtGui$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtWidgets/QtWidgets$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtSql/QSqlDatabase$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtSql/QSqlQuery$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtSql/QSqlRecord$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtSql/QSqlError$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<QtXml/QtXml$<ANGLE-R>>")

function(qzw_add_pch_target)
  set(_source ${CMAKE_BINARY_DIR}/qzwpch/pch.cpp)
  file(CONFIGURE OUTPUT ${_source} CONTENT "// Only the precompiled headers of this target are used.\n")
  add_library(qzwpch OBJECT ${_source})
  set_target_properties(qzwpch PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
  # The Qt headers' folders without the modules' QT_*_LIB macros: a target sees only the macros
  # of the modules it links, and the precompiled form must not define more.
  foreach(_module Core Gui Widgets Sql Xml)
    target_include_directories(qzwpch PRIVATE $<TARGET_PROPERTY:Qt6::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_definitions(qzwpch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(qzwpch PRIVATE ${QZW_PCH_HEADERS})
endfunction()

# Every C++ library and program defined in folder and below it reuses the precompiled headers.
function(qzw_precompile_folder folder)
  get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target ${_targets})
    get_target_property(_type ${_target} TYPE)
    if(NOT _target STREQUAL "qzwpch" AND _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      target_precompile_headers(${_target} REUSE_FROM qzwpch)
    endif()
  endforeach()
  get_property(_folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_folders})
    qzw_precompile_folder(${_sub})
  endforeach()
endfunction()
