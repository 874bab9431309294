/*
 * Turns an INI UI-definition file into the ItemData list that items() returns. Each section
 * becomes one item only when its type is checkbox, entry or list; generalinfo and the "_values"
 * sections are skipped. A list item also reads its choices from its "<section>_values" array. Each
 * call starts from an empty list, so no item of an earlier file stays.
 */
#include "hwuiparser.h"

#include <QDebug>
#include <QSettings>

bool HWUIParser::setUIFileAndParse(const QString &fileName)
{
    qDebug() << Q_FUNC_INFO << fileName;
    QSettings file(fileName, QSettings::IniFormat);
    const QString valuesSuffix = QStringLiteral("_values");
    parsed.clear();
    const QStringList sections = file.childGroups();
    for (const QString &section : sections) {
        // A "_values" section is read only through the list section that owns it, further below.
        if (section == QLatin1String("generalinfo") || section.endsWith(valuesSuffix))
            continue;
        ItemData item;
        file.beginGroup(section);
        const QString type = file.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("checkbox")) {
            item.type = Checkbox;
        } else if (type == QLatin1String("entry")) {
            item.type = Entry;
        } else if (type == QLatin1String("list")) {
            item.type = List;
        } else {
            // endGroup must run before skipping, or the next beginGroup would nest inside this
            // section.
            file.endGroup();
            continue;
        }
        // A quoted text holding a comma comes back whole; an unquoted one as a list, which
        // toString() turns into an empty text.
        const auto text = [&file](const char *key) { return file.value(QLatin1String(key)).toString(); };
        item.visualName = text("visualname");
        item.dbKey = text("dbkey");
        item.define = text("define");
        item.description = text("description");
        item.extendedDescription = text("extended_description");
        item.required = text("required");
        // Kept as the QVariant read, not as text, so a caller can convert it to the kind its
        // editor needs.
        item.defaultValue = file.value(QStringLiteral("default"));
        item.multi = file.value(QStringLiteral("multi")).toBool();
        file.endGroup();

        if (item.type == List) {
            // The file's "size" is not trusted further than the choices it holds.
            file.beginGroup(section + valuesSuffix);
            // A QSettings array stores entries as groups "1", "2", … next to its "size" key, so
            // the highest numbered group is the last choice actually present. Group names that are
            // not numbers count as 0.
            int held = 0;
            for (const QString &number : file.childGroups())
                held = qMax(held, number.toInt());
            file.endGroup();
            // Example: "size" 5 with only groups 1 to 3 reads 3 choices, so no empty choices are
            // appended for entries that are not there.
            const int size = qMin(file.beginReadArray(section + valuesSuffix), held);
            for (int index = 0; index < size; ++index) {
                file.setArrayIndex(index);
                // Inside the array, text() reads the keys of the current index's group.
                item.choices.append({text("dbvalue"), text("define"), text("description")});
            }
            file.endArray();
        }
        parsed.append(item);
    }
    return true;
}
