/*
 * Specializes PeriodMask for object 0x1006, the communication cycle period. The constructor only
 * names the widgets PeriodMask provides, styles the title and fills the description browser. No
 * behaviour of the period field itself is changed here.
 */
#include "syncintervalmaskform.h"

#include <QLabel>
#include <QTextBrowser>

SyncIntervalMaskForm::SyncIntervalMaskForm(QWidget *parent)
    : PeriodMask(0x1006, 999999999, 100, tr(" µs"), 0xFFFFFFFF, parent)
{
    setObjectName(QStringLiteral("SyncIntervalMaskForm"));
    // title, valueLabel, descriptionLabel and textBrowser must already exist when this body runs,
    // since it only sets their names, text and font.
    title->setObjectName(QStringLiteral("label_2"));
    title->setText(tr("Communication Cycle Period"));
    // The title keeps its font family and gets 12 points, bold, italic and underlined.
    QFont font = title->font();
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    title->setFont(font);
    valueLabel->setObjectName(QStringLiteral("label_3"));
    descriptionLabel->setObjectName(QStringLiteral("label_4"));
    // The description is passed through tr, so a translation replaces the whole HTML text.
    textBrowser->setHtml(
        tr("<p>This object provides the communication cycle period. This period defines the SYNC interval.</p>"
           "<p>The value is given in multiples of µs. The value 0x00000000 disables the transmission of SYNC "
           "messages.</p>"
           "<p>When the value is changed from 0x00000000 while the synchronous counter overflow value is greater "
           "than 0, the first SYNC message starts with the counter reset to 1. The transmission of SYNC messages "
           "starts within one communication cycle period after the new value has been set.</p>"));
}
