#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AbstractGenerator;

// What the driver hands a generator beyond the base setters and the base members it sets
// itself (multiLine, hasJ1939, multiProtocol, file suffix). Each kind uses only its fields.
struct GeneratorSetup
{
    bool compactArray = false;          // ObjDict*, VobjDict* constructors
    bool cam11SdoServer = false;        // ObjDict*: CAM11/CAM21 SDO-server form
    bool specialVirtualObjects = false; // VobjDict*
    bool staticSrdoData = false;        // SrdoStatic
    QList<quint8> lineList;             // Indices: IndicesGenerator::setLineList
    QString edsDefine;                  // Eds constructor
    bool canFd = false;                 // Eds constructor
    bool classical = false;             // Eds constructor
    bool withoutDescriptionColumn = false; // Icsv: setDescriptionColumn(false) when set
};

// The generators of a run, one slot per generator class. The driver asks a slot for its
// generator; a slot without one (its class has not been written yet) answers nullptr and
// the run skips that step. The built-in entries are installed from above this layer, by the run
// assembly (assembly/generatorslots.cpp, the one place where a generator class is plugged
// in); tests put their own generators into slots with setEntry().
class GeneratorFactory
{
public:
    enum Kind {
        Indices,        // IndicesGenerator
        TextDoc,        // TextDocGenerator
        Html,           // HTMLGenerator
        ObjDict,        // ObjDictGenerator
        ObjDictV4,      // ObjDictGeneratorV4
        VobjDict,       // VobjDictGenerator
        VobjDictV4,     // VobjDictGeneratorV4
        MultiPro,       // MultiProGenerator
        MultiProV4,     // MultiProGeneratorV4
        J1939TextDoc,   // J1939TextDocGenerator
        J1939Html,      // J1939HTMLGenerator
        Dbc,            // DBCGenerator
        SrdoStatic,     // SrdoGeneratorStatic
        CoDefine,       // CoDefineGenerator
        GenDefine,      // GenDefineGenerator
        Pgn,            // PGNGenerator
        PgnV4,          // PGNGeneratorV4
        Eds,            // EDSGenerator
        ExtDecl,        // ExtDeclGenerator
        ExtDeclV4,      // ExtDeclGeneratorV4
        Sdm,            // SDMGenerator
        SdmV4,          // SDMGeneratorV4
        Indication,     // indicationgenerator
        IndicationV4,   // indicationgeneratorv4
        Csv,            // CSVGenerator
        Icsv,           // ICSVGenerator
        Xdd,            // XDDGenerator
        KindCount
    };

    struct Entry
    {
        // Creates the generator (no parent) and applies the setup; empty: not available.
        std::function<AbstractGenerator *(const GeneratorSetup &)> create;
        // VobjDict kinds: whether the configured project has virtual objects.
        std::function<bool(AbstractGenerator *)> hasVirtualObjects;
        // Define kinds, after the run: the user-specific section carried over, its bytes as the
        // previous file held them.
        std::function<QByteArray(AbstractGenerator *)> userSection;
    };

    // nullptr when the slot has no generator.
    static AbstractGenerator *create(Kind kind, const GeneratorSetup &setup);
    // false when the slot cannot tell.
    static bool hasVirtualObjects(Kind kind, AbstractGenerator *generator);
    // Empty when the slot cannot tell.
    static QByteArray userSection(Kind kind, AbstractGenerator *generator);
    // Runs the C++ output step over the files a run has written; false (with the reason) when
    // it is not available or failed.
    static bool generateCppOutput(const QString &outputDir, const QStringList &writtenFiles,
                                  QString *errorText = nullptr);

    using BuiltinEntries = Entry (*)(Kind kind);
    using CppOutputFunction = std::function<bool(const QString &, const QStringList &, QString *)>;
    // The built-in entries that restoreBuiltins() goes back to; the slots take them at once.
    static void setBuiltins(BuiltinEntries entries, const CppOutputFunction &cppOutput);

    static void setEntry(Kind kind, const Entry &entry);
    static void setCppOutput(const CppOutputFunction &function);
    // Back to the built-in entries.
    static void restoreBuiltins();
};
