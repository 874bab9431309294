/*
 * Sets a default object name, size and title for the empty page.
 */
#include "emtytreeform.h"

EmtyTreeForm::EmtyTreeForm(QWidget *parent)
    : BaseTreeForm(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EmtyTreeForm"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
}
