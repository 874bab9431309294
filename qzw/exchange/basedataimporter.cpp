#include "basedataimporter.h"

#include "eightbittext.h"
#include "helper.h"
#include "odlane/cohelper.h"

#include "database/objectdatabase.h"
#include "generation/threadhandoff.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Enough to find a fault; the rest is counted.
constexpr int listedRemarks = 20;

// name with only what a C identifier may hold (ASCII letters and digits, "_"), the letters
// in lower case; "v" before a name that would start with a digit or be empty.
QString cIdentifier(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        if ((lower >= QLatin1Char('a') && lower <= QLatin1Char('z'))
            || (lower >= QLatin1Char('0') && lower <= QLatin1Char('9')) || lower == QLatin1Char('_'))
            name.append(lower);
    }
    if (name.isEmpty() || name.at(0).isDigit())
        name.prepend(QLatin1Char('v'));
    return name;
}

} // namespace

BaseDataImporter::BaseDataImporter()
    : QObject(nullptr), firstIndex(ObjectDataBase::FirstCarriedIndex), lastIndex(ObjectDataBase::LastCarriedIndex)
{
}

BaseDataImporter::~BaseDataImporter()
{
    // Callers delete an importer only after its end; this keeps a thread from outliving it.
    if (workerThread) {
        if (workerThread->isRunning())
            workerThread->wait();
        delete workerThread.data();
    }
}

bool BaseDataImporter::setLine(uchar lineNumber)
{
    line = lineNumber;
    return true;
}

bool BaseDataImporter::setDataBase(ObjectDataBase *database)
{
    if (!database)
        return false;
    dataBase = database;
    return true;
}

bool BaseDataImporter::setFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        importFile.clear();
        return false;
    }
    importFile = path;
    return true;
}

bool BaseDataImporter::setIndexRange(int first, int last)
{
    firstIndex = first;
    lastIndex = last;
    return true;
}

bool BaseDataImporter::start()
{
    if (busy)
        return false;
    if (workerThread && workerThread->isRunning())
        return false;
    // The import runs as the thread's function: the importer stays in the caller's thread,
    // and the thread of an earlier run, which has ended, is replaced.
    delete workerThread.data();
    workerThread = QThread::create([this] {
        runImport();
        threadHandOff(this);
    });
    succeeded = false;
    workerThread->start(QThread::InheritPriority);
    return true;
}

QString BaseDataImporter::encodingRefusal() const
{
    if (!readsEightBitText() || importFile.isEmpty())
        return QString();
    QFile file(importFile);
    // A file that cannot be opened is the reader's to report.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return EightBitText::wideRefusal(importFile, file.read(4096));
}

void BaseDataImporter::runImport()
{
    if (const QString refusal = encodingRefusal(); !refusal.isEmpty()) {
        beginImport();
        failImport(refusal);
        finishImport();
        return;
    }
    ObjectDataBase *target = dataBase.data();
    // A reader that a run starts for itself (the raw-CAN import reads its DBC file so) and
    // waits for is inside that run: the run's transaction and rules hold for both, and a
    // transaction of its own would wait for the waiting run for ever.
    if (!target || target->inOtherThreadsTransaction()) {
        doImport();
        return;
    }
    // One transaction for the whole run: the readers' own nest in it, and a run that fails,
    // here or in finishImport, takes back every write, settings included.
    const bool kept = target->runInTransaction([&]() {
        runDataBase = target;
        writesAtStart = target->contentWritesInTransaction();
        doImport();
        runDataBase = nullptr;
        return !failed;
    });
    if (!kept)
        succeeded = false;
}

bool BaseDataImporter::isFinished() const
{
    if (workerThread) {
        if (!workerThread->isFinished())
            return false;
        threadTakeOver(this);
        return true;
    }
    return !busy;
}

void BaseDataImporter::wait()
{
    if (workerThread && workerThread->wait())
        threadTakeOver(this);
}

void BaseDataImporter::beginImport()
{
    busy = true;
    failed = false;
    succeeded = false;
    leftOutside = false;
    yieldedElsewhere = false;
    Helper::beginSubstitutionRun();
}

void BaseDataImporter::finishImport()
{
    // A file with something in it that gave nothing is no import: the reader did not know it.
    if (!failed && runDataBase && !leftOutside && !yieldedElsewhere && runDataBase->contentWritesInTransaction() == writesAtStart
        && QFileInfo(importFile).size() > 0)
        failImport(tr("Nothing could be imported from %1: it yields no object, PGN or CAN-ID. The project is left "
                      "as it was.")
                       .arg(importFile));
    succeeded = !failed;
    busy = false;
    qCDebug(lcExchange) << "Import completeted";
    Q_EMIT progress(100);
}

void BaseDataImporter::failImport(const QString &message)
{
    failed = true;
    qCDebug(lcExchange) << Q_FUNC_INFO << message;
    Q_EMIT importError(message);
}

ushort BaseDataImporter::getDataTypeForBitSize(ushort bits, bool isSigned)
{
    // Without a width the signal is a string of its own length; beyond 64 bits a byte string.
    if (bits == 0)
        return CAN::DT_VIS_STRING_ASTERIKS;
    if (bits > 64)
        return CAN::DT_OCTET_STRING;
    return COHelper::dataTypeForBits(bits, isSigned);
}

ushort BaseDataImporter::getDataTypeAndRest(ushort &bits, bool isSigned)
{
    if (bits > 64) {
        bits = 0;
        return 10;
    }
    if (bits == 0)
        return getDataTypeForBitSize(0, isSigned);
    for (ushort m = bits; m >= 1; --m) {
        const ushort code = getDataTypeForBitSize(m, isSigned);
        if (code != 0) {
            bits = ushort(bits - m);
            return code;
        }
    }
    return 0; // not reached: 1 bit always has a code
}

QString BaseDataImporter::makeVariableName(uint number, const QString &text)
{
    const QString base = cIdentifier(text);
    QString name = base;
    if (variableNames.contains(name))
        name = base + QLatin1Char('_') + QString::number(number, 16);
    // Two variables of one name would not compile.
    for (int n = 2; variableNames.contains(name); ++n)
        name = base + QLatin1Char('_') + QString::number(number, 16) + QLatin1Char('_') + QString::number(n);
    variableNames.insert(name);
    return name;
}

QString BaseDataImporter::makeAbbreviation(const QString &text)
{
    QString letters;
    for (const QChar c : text) {
        // Small letters and "_" go; capitals, digits and the rest stay.
        if (c != QLatin1Char('_') && c.toUpper() == c)
            letters.append(c);
    }
    return cIdentifier(letters);
}

QString BaseDataImporter::listed(const QStringList &items)
{
    QStringList shown = items.mid(0, listedRemarks);
    if (items.size() > listedRemarks)
        shown << tr("(%n more)", nullptr, int(items.size() - listedRemarks));
    return shown.join(QLatin1Char('\n'));
}

QString BaseDataImporter::rawValuesRemark(const QString &file, const QStringList &parts,
                                          const QStringList &items)
{
    const QString remark = tr("A line keeps raw values only; these were not imported from %1: %2.")
                               .arg(file, parts.join(QLatin1String(", ")));
    return items.isEmpty() ? remark : remark + QLatin1Char('\n') + listed(items);
}

void BaseDataImporter::reportOutsideRange(const QStringList &places)
{
    if (places.isEmpty())
        return;
    leftOutside = true;
    const QString remark = tr("%n line(s) of %1 lie outside the objects 0x%2 to 0x%3 and were left out:\n%4", nullptr,
                              int(places.size()))
                               .arg(importFile)
                               .arg(firstIndex, 4, 16, QLatin1Char('0'))
                               .arg(lastIndex, 4, 16, QLatin1Char('0'))
                               .arg(listed(places));
    Q_EMIT outsideRange(remark);
    Q_EMIT importError(remark);
}
