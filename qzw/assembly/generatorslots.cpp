// The generator classes of a run, one slot each. This file sits above the generation layer: it
// is the one place that knows the concrete generators. A slot whose class does not exist yet
// stays empty and the run skips its step. To plug a generator in, include its header and fill its
// case, for example:
//
//     case CoDefine:
//         entry.create = [](const GeneratorSetup &) { return new CoDefineGenerator; };
//         entry.userSection = [](AbstractGenerator *g) {
//             return static_cast<CoDefineGenerator *>(g)->userSection;
//         };
//         break;
//
// The driver itself sets multiLine, hasJ1939, multiProtocol and the file suffix and calls the
// base setters; create() applies only what the setup carries for its class.

#include "assembly/runassembly.h"

#include "generation/abstractgenerator.h"
#include "generation/generatorfactory.h"
#include "exchange/csvgenerator.h"
#include "exchange/dbcgenerator.h"
#include "exchange/edsgenerator.h"
#include "exchange/htmlgenerator.h"
#include "exchange/icsvgenerator.h"
#include "exchange/j1939htmlgenerator.h"
#include "exchange/j1939textdocgenerator.h"
#include "exchange/textdocgenerator.h"
#include "exchange/xddgenerator.h"
#include "generators/decl/extdeclgenerator.h"
#include "generators/decl/indicesgenerator.h"
#include "generators/define/codefinegenerator.h"
#include "generators/define/cppoutput.h"
#include "generators/define/gendefinegenerator.h"
#include "generators/indication/indicationgenerator.h"
#include "generators/objdict/objdictgenerator.h"
#include "generators/objdict/objdictgeneratorv4.h"
#include "generators/objdict/vobjdictgenerator.h"
#include "generators/pgn/pgngenerator.h"
#include "generators/safety/sdmgenerator.h"
#include "generators/safety/sdmgeneratorv4.h"
#include "generators/safety/srdogeneratorstatic.h"
#include "generators/mp/multiprogenerator.h"
#include "generators/mp/multiprogeneratorv4.h"
#include "generators/pgn/pgngenerator.h"

namespace {

// Derived for the names of the kinds and entries only.
struct BuiltinSlots : GeneratorFactory
{
    static Entry builtinEntry(Kind kind);
};

} // namespace

GeneratorFactory::Entry BuiltinSlots::builtinEntry(Kind kind)
{
    Entry entry;
    switch (kind) {
    case Indices:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            auto *generator = new IndicesGenerator;
            generator->setLineList(setup.lineList);
            return generator;
        };
        break;
    case TextDoc:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new TextDocGenerator; };
        break;
    case Html:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new HTMLGenerator; };
        break;
    case ObjDict:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            auto *generator = new ObjDictGenerator(setup.compactArray);
            generator->camSdoServerMode = setup.cam11SdoServer;
            return generator;
        };
        break;
    case ObjDictV4:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            auto *generator = new ObjDictGeneratorV4(setup.compactArray);
            generator->camSdoServerMode = setup.cam11SdoServer;
            return generator;
        };
        break;
    case VobjDict:
    case VobjDictV4:
        entry.create = [kind](const GeneratorSetup &setup) -> AbstractGenerator * {
            VobjDictGeneratorBase *generator = nullptr;
            if (kind == VobjDictV4)
                generator = new VobjDictGeneratorV4(setup.compactArray);
            else
                generator = new VobjDictGenerator(setup.compactArray);
            generator->specialVirtualObjects = setup.specialVirtualObjects;
            return generator;
        };
        entry.hasVirtualObjects = [](AbstractGenerator *g) {
            return static_cast<VobjDictGeneratorBase *>(g)->hasVirtualObjects();
        };
        break;
    case MultiPro:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new MultiProGenerator; };
        break;
    case MultiProV4:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new MultiProGeneratorV4; };
        break;
    case J1939TextDoc:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new J1939TextDocGenerator; };
        break;
    case J1939Html:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new J1939HTMLGenerator; };
        break;
    case Dbc:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new DBCGenerator; };
        break;
    case SrdoStatic:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            auto *generator = new SrdoGeneratorStatic;
            generator->staticSrdoData = setup.staticSrdoData;
            return generator;
        };
        break;
    case Pgn:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new PGNGenerator; };
        break;
    case PgnV4:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new PGNGeneratorV4; };
        break;
    case CoDefine:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new CoDefineGenerator; };
        entry.userSection = [](AbstractGenerator *g) {
            return static_cast<DefineGeneratorBase *>(g)->userSection;
        };
        break;
    case GenDefine:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new GenDefineGenerator; };
        entry.userSection = [](AbstractGenerator *g) {
            return static_cast<DefineGeneratorBase *>(g)->userSection;
        };
        break;
    case Eds:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            return new EDSGenerator(setup.edsDefine, setup.canFd, setup.classical);
        };
        break;
    case ExtDecl:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new ExtDeclGenerator; };
        break;
    case ExtDeclV4:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new ExtDeclGeneratorV4; };
        break;
    case Sdm:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new SDMGenerator; };
        break;
    case SdmV4:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new SDMGeneratorV4; };
        break;
    case Indication:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new indicationgenerator; };
        break;
    case IndicationV4:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new indicationgeneratorv4; };
        break;
    case Csv:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new CSVGenerator; };
        break;
    case Icsv:
        entry.create = [](const GeneratorSetup &setup) -> AbstractGenerator * {
            auto *generator = new ICSVGenerator;
            if (setup.withoutDescriptionColumn)
                generator->setDescriptionColumn(false);
            return generator;
        };
        break;
    case Xdd:
        entry.create = [](const GeneratorSetup &) -> AbstractGenerator * { return new XDDGenerator; };
        break;
    case KindCount:
        break;
    }
    return entry;
}

void RunAssembly::installGenerators()
{
    // The C++ copy is the define generators' free function; unqualified inside the factory's
    // scope the name meant the factory's own generateCppOutput(), which called this slot again.
    GeneratorFactory::setBuiltins(&BuiltinSlots::builtinEntry,
                                  [](const QString &outputDir, const QStringList &writtenFiles, QString *errorText) {
                                      return ::generateCppOutput(outputDir, writtenFiles, errorText);
                                  });
}

namespace {
// Installed when the library is loaded, so every program and test linking the run assembly
// finds the slots filled.
const bool builtinsInstalled = (RunAssembly::installGenerators(), true);
} // namespace
