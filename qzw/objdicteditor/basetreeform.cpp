/*
 * Shared helpers of the object editors: the optional meta-data tab, the data-type list offered in
 * combo boxes, the set of objects with a mask of their own, and keeping PDO mapping lengths in
 * step when a sub-object is copied to other lines. dataTypeChoices filters COHelper's name map
 * through isOfferedDataType, and fillDataTypeComboBox puts the result into a box.
 * copySubIndexToOtherLines gives BaseMainForm a callback per target line. The callback points line
 * at the target so updateMappingLength works there, then restores it.
 */
#include "basetreeform.h"

#include "basemainform.h"
#include "metadataform.h"
#include "odlane/cohelper.h"
#include "guihelper.h"
#include "helper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

namespace {

// Types no editor offers: 64-bit integers, the library's internal codes and the unsigned bit
// fields of J1939 signals; the EtherCAT types only in that edition.
bool isOfferedDataType(quint16 code)
{
    if (code == 21 || code == 52 || (code >= 100 && code <= 112) || (code >= 117 && code <= 121) || code == 124
        || code == 129)
        return false;
    if (code == 50 || code == 51 || code == 53)
        return QCoreApplication::applicationName().contains(QLatin1String("EtherCAT"));
    return true;
}

} // namespace

BaseTreeForm::BaseTreeForm(QWidget *parent)
    : QWidget(parent)
{
}

BaseTreeForm::~BaseTreeForm() = default;

void BaseTreeForm::addMetaDataTab(QTabWidget *tabs)
{
    // Without the flag no tab is added. With an editor already alive, a second call adds nothing;
    // the QPointer turns null if that editor is deleted, and a later call then adds a new tab.
    if (!showMetaData || metaDataEditor)
        return;
    metaDataEditor = new MetaDataForm(this);
    metaDataEditor->setDatabase(database);
    tabs->addTab(metaDataEditor, tr("Meta data"));
}

ObjectDataBase::MetadataMap BaseTreeForm::editedMetaData(const ObjectDataBase::MetadataMap &loaded) const
{
    // With no editor the loaded map comes back unchanged, so a save writes exactly what was read.
    return metaDataEditor ? metaDataEditor->getMetaData() : loaded;
}

QList<QPair<QString, QVariant>> BaseTreeForm::dataTypeChoices()
{
    // The "-" entry always comes first. QMap iterates keys in ascending order, so the offered
    // types follow their codes.
    QList<QPair<QString, QVariant>> choices{{QStringLiteral("-"), 0}};
    const QMap<quint16, QString> &types = COHelper::stringDataTypeIndexMap();
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (isOfferedDataType(it.key()))
            choices.append({it.value(), int(it.key())});
    return choices;
}

void BaseTreeForm::fillDataTypeComboBox(QComboBox *box)
{
    for (const auto &choice : dataTypeChoices())
        box->addItem(choice.first, choice.second);
}

void BaseTreeForm::selectComboItemByData(QComboBox *box, const QVariant &value)
{
    GuiHelper::setComboboxValue(box, value);
}

bool BaseTreeForm::hasIndexMask(quint16 index)
{
    switch (index) {
    case 0x1000:
    case 0x1006:
    case 0x1012:
    case 0x1016:
    case 0x1017:
    case 0x1030:
    case 0x13FF:
    case 0x1F80:
    case 0x1F81:
    case 0x6000:
        return true;
    default:
        break;
    }
    return (index >= 0x1381 && index <= 0x13C0) || COHelper::isPdoMappingIndex(index)
           || (index >= 0x1FA0 && index <= 0x1FFF);
}

bool BaseTreeForm::updateMappingLength(quint16 index, quint8 subIndex, quint8 bitLength)
{
    if (!database)
        return false;
    // written collects with &=, so a failed entry does not stop the loop and every mapping entry
    // is still attempted.
    bool written = true;
    const QList<QPair<quint16, quint8>> entries = database->getPDOMappingsOf(line, index, subIndex);
    for (const auto &entry : entries) {
        const quint32 value = Helper::toUInt32(database->getSubIndexDefaultValue(line, entry.first, entry.second));
        // Only the low byte is replaced. For example, a stored 0x60000108 with bitLength 16
        // becomes 0x60000110. The field width of 4 is a minimum, so all eight digits are written.
        const quint32 changed = (value & 0xFFFFFF00u) | bitLength;
        written &= database->setSubIndexDefaultValue(line, entry.first, entry.second,
                                                     QStringLiteral("0x%1").arg(changed, 4, 16, QLatin1Char('0')));
    }
    return written;
}

bool BaseTreeForm::copySubIndexToOtherLines(quint8 sourceLine, quint16 index, quint8 subIndex)
{
    // The type the last load found. A target record with the same type, or with the sub-object
    // unmapped in that line, needs no length change.
    const quint16 shownType = dataType;
    const bool copied = BaseMainForm::copySubIndexToAllLines(
        database, sourceLine, index, subIndex,
        [this, shownType, index, subIndex](quint8 target, const ObjectDataBase::SUBINDEX_DATA_T &record) {
            if (record.datatype == shownType || !database->isMappedInPDO(target, index, subIndex))
                return true;
            // updateMappingLength reads the member line, so it is swapped to the target for one
            // call. It is restored whether or not the write succeeded.
            const quint8 ownLine = line;
            line = target;
            const bool written = updateMappingLength(index, subIndex, COHelper::getDataLengthBits(record.datatype));
            line = ownLine;
            return written;
        });
    // While a generation reads the project, edits are refused by design and not reported.
    if (!copied && database && !database->isBlockUpdates())
        BaseMainForm::reportRefusedWrite(this,
                                         tr("Sub-index %1 of object 0x%2 has not been copied to the other lines.")
                                             .arg(subIndex)
                                             .arg(index, 4, 16, QLatin1Char('0')),
                                         database->getLastError());
    return copied;
}
