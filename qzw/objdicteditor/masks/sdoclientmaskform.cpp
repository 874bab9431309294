/*
 * Builds the SDO client creator's two spin boxes and, on saving, copies the template's object
 * 0x1280 into consecutive client indices of the line. loadData proposes a start position from how
 * many objects the line already holds in 0x1280..0x12FF. saveData checks the range, opens the
 * template once, then asks and copies index by index. It stops at the first refusal or failed
 * copy, and the copies made before it stay.
 */
#include "sdoclientmaskform.h"

#include "servicetemplate.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

SDOClientMaskForm::SDOClientMaskForm(QWidget *parent)
    : ServiceCreatorMask(parent)
{
    setObjectName(QStringLiteral("SDOClientMaskForm"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // The start range is 1 to clientPositions - 1, so the spin box offers positions 1..127.
    spStartPos = spinBox(QStringLiteral("spStartPos"), 1, clientPositions - 1);
    spStartPos->setToolTip(
        tr("The start position indicates where to start with creating SDO clients. Position 1 means object 0x1280."));
    grid->addWidget(label(QStringLiteral("label_2"), tr("Start position:"), spStartPos), 0, 0);
    grid->addWidget(spStartPos, 0, 1);
    // A count of 0 is allowed; saveData then writes nothing.
    spNumber = spinBox(QStringLiteral("spNumber"), 0, clientPositions - 1);
    spNumber->setToolTip(tr("This value indicates the number of SDO clients that shall be created."));
    grid->addWidget(label(QStringLiteral("label"), tr("Number of SDO Clients:"), spNumber), 1, 0);
    grid->addWidget(spNumber, 1, 1);
    layout->addLayout(grid);
    layout->addStretch();
}

bool SDOClientMaskForm::loadData()
{
    if (!database)
        return false;
    // The proposal counts objects, not gaps: with 0x1280 and 0x1282 present, clients is 2 and the
    // proposal is position 3 (0x1282), which confirmOverwrite then asks about. QSpinBox clamps a
    // proposal above 127.
    const qsizetype clients =
        database->getIndexList(line, firstClientIndex, quint16(firstClientIndex + clientPositions - 1)).size();
    spStartPos->setValue(int(clients) + 1);
    return true;
}

bool SDOClientMaskForm::saveData()
{
    if (!database)
        return false;
    const int start = spStartPos->value();
    const int count = spNumber->value();
    // Returns before the template is opened, so an empty request never shows a template error.
    if (count == 0)
        return true;
    // Example: start 120 and count 10 reach position 129, beyond 128; the box then offers 128 -
    // 120 + 1 = 9.
    if (start + count - 1 > clientPositions) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        tr("Number of SDO Clients: from start position %1 at most %2 SDO clients fit below 0x12ff; "
                           "nothing was created.")
                            .arg(start)
                            .arg(clientPositions - start + 1),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }

    ServiceTemplate objects;
    if (!objects.open(this))
        return false;
    for (int k = 0; k < count; ++k) {
        // Position start maps to 0x1280 + start - 1: start 3 with k 0 gives 0x1282.
        const auto index = quint16(firstClientIndex + start - 1 + k);
        // A configured client is not replaced unasked.
        if (!confirmOverwrite(line, index))
            return false;
        if (!database->copyIndexFrom(objects.database(), ServiceTemplate::templateLine, firstClientIndex, line, index,
                                     true))
            return reportIncomplete(tr("The service \"SDO Client\""));
    }
    return true;
}
