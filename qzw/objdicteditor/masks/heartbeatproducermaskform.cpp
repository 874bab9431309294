/*
 * Sets up the mask of object 0x1017 by passing fixed settings to PeriodMask, then names the
 * inherited widgets, gives the title a bold 10-point font and fills in the help text; this class
 * adds only the constructor.
 */
#include "heartbeatproducermaskform.h"

#include <QLabel>
#include <QTextBrowser>

HeartbeatProducerMaskForm::HeartbeatProducerMaskForm(QWidget *parent)
    : PeriodMask(0x1017, 65535, 100, tr(" ms"), 0xFFFF, parent)
{
    setObjectName(QStringLiteral("HeartbeatProducerMaskForm"));
    title->setObjectName(QStringLiteral("label"));
    title->setText(tr("Heartbeat Producer Interval Configuration"));
    // The font is copied, changed and set back, because font() returns a copy.
    QFont font = title->font();
    font.setPointSize(10);
    font.setBold(true);
    title->setFont(font);
    valueLabel->setObjectName(QStringLiteral("label_2"));
    descriptionLabel->setObjectName(QStringLiteral("label_3"));
    textBrowser->setHtml(
        tr("<p>The producer heartbeat time shall indicate the configured cycle time of the heartbeat produced by "
           "the device.</p><p>The value shall be given in multiples of 1 ms. The value 0 shall disable the producer "
           "heartbeat.</p>"));
}
