/*
 * Turns the line selection's items into project edits. entries() builds the item list from the
 * project's lines and the edition's commands. choose() either shows a line or asks through the
 * reporter and runs a command. Add and duplicate write the type setting, the node and the objects
 * in one database transaction; retype and delete are single writes. The controller keeps the
 * current line number and reaches the window only through LinesView, whose refillSoon relists the
 * lines after a change.
 */
#include "linescontroller.h"

#include "reporter.h"
#include "shelledition.h"

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

LinesController::LinesController(LinesView *view, Reporter *reporter, QObject *parent)
    : QObject(parent)
    , view(view)
    , reporter(reporter)
{
}

uchar LinesController::highestLine() const
{
    uchar highest = 0;
    if (project)
        for (quint8 node : project->getNodeList())
            if (ProjectLines::isProjectLine(node) && node > highest)
                highest = node;
    return highest;
}

QString LinesController::lineTypeText(uchar line) const
{
    // The project's own type comes first. An Unknown type, or no project at all, falls through to
    // the edition's name, so the J1939 edition labels an untyped line "J1939" while the CAN
    // edition gives an empty string.
    switch (project ? project->getLineType(line) : LineType::Unknown) {
    case LineType::CANopen:
        return QStringLiteral("CANopen");
    case LineType::J1939:
        return QStringLiteral("J1939");
    case LineType::RawCAN:
        return QStringLiteral("raw CAN");
    case LineType::CANopenJ1939:
        return QStringLiteral("both");
    default:
        break;
    }
    switch (ShellEdition::current()) {
    case ShellEdition::J1939:
        return QStringLiteral("J1939");
    case ShellEdition::CANopen:
        return QStringLiteral("CANopen");
    case ShellEdition::EnergyBus:
        return QStringLiteral("EnergyBus");
    default:
        return QString();
    }
}

QList<LinesController::Entry> LinesController::entries() const
{
    QList<Entry> items;
    if (project)
        for (quint8 node : project->getNodeList())
            if (ProjectLines::isProjectLine(node))
                items.append({QStringLiteral("Line %1 - %2").arg(node).arg(lineTypeText(node)), int(node)});
    items.append({QStringLiteral("Add empty line"), int(AddLine)});
    items.append({QStringLiteral("Duplicate last line"), int(DuplicateLine)});
    items.append({QStringLiteral("Delete last line"), int(DeleteLine)});
    if (ShellEdition::is(ShellEdition::CAN))
        items.append({QStringLiteral("Change Line Type"), int(ChangeLineType)});
    return items;
}

void LinesController::choose(int data)
{
    if (!project)
        return;
    // Taken once, so add and duplicate number the new line one above the highest, and delete
    // removes that highest line.
    const uchar lastLine = highestLine();
    switch (data) {
    case AddLine:
        // Declining moves the selection off the command item back to the item at index current,
        // which is the current line's item while the lines are listed from 0 in order.
        if (!reporter->askYes(tr("Do you want to add a new line?"))) {
            view->resetSelection(current);
            return;
        }
        addLine(uchar(lastLine + 1));
        return;
    case DuplicateLine:
        if (reporter->askYes(tr("Do you want to duplicate the last line?")))
            duplicateLastLine(lastLine, uchar(lastLine + 1));
        return;
    case ChangeLineType:
        if (reporter->askYes(tr("Do you want to add change the type of line %1?").arg(current)))
            changeLineType();
        return;
    case DeleteLine:
        if (lastLine == 0) {
            view->resetSelection(0);
            return;
        }
        if (reporter->askYes(tr("Do you want to delete this line?")))
            deleteLastLine(lastLine);
        return;
    default:
        // Any other value is a line number from a line item. The pages are retitled before current
        // changes, then shown and announced through lineChanged.
        view->retitlePages(uchar(data));
        current = uchar(data);
        view->showLinePages(current);
        Q_EMIT lineChanged(current);
        return;
    }
}

// Warns and returns true when newLine is not a line the project accepts. The 0 test catches
// wrap-around: with a highest line of 255, uchar(255 + 1) is 0.
bool LinesController::refuseBeyondLimit(uchar newLine)
{
    if (ProjectLines::isProjectLine(newLine) && newLine != 0)
        return false;
    reporter->warn(tr("No further line can be added."), tr("A project holds at most %1 lines.").arg(ProjectLines::MaxLines));
    return true;
}

// In the CAN edition the user picks the protocol, and a cancelled dialog (0) ends the command with
// nothing written. CANopen and J1939 take their own type, and any other edition writes type 0.
void LinesController::addLine(uchar newLine)
{
    if (refuseBeyondLimit(newLine)) {
        view->resetSelection(current);
        return;
    }
    int type = 0;
    switch (ShellEdition::current()) {
    case ShellEdition::CAN:
        type = view->chooseProtocol(tr("Select CAN protocol for line %1:").arg(newLine));
        if (type == 0)
            return;
        break;
    case ShellEdition::CANopen:
        type = int(LineType::CANopen);
        break;
    case ShellEdition::J1939:
        type = int(LineType::J1939);
        break;
    default:
        break;
    }
    // Without its type, node and common objects there is no line to show: the line comes
    // whole or not at all.
    const bool fresh = !project->hasNode(newLine);
    // For an existing node only the type setting is rewritten. A fresh node also gets the common
    // objects, but only for types that carry CANopen. The && chain stops at the first write that
    // fails.
    const bool written = project->runInTransaction([&]() {
        return project->setGeneralSetting(ProjectLines::lineTypeItem(newLine), QString::number(type))
               && (!fresh
                   || (project->addNode(newLine, ObjectDataBase::NODE_DATA_T())
                       && (!ProjectLines::carriesCANopen(LineType(type)) || copyCommonObjects(newLine))));
    });
    if (!written) {
        reportWriteFailure(newLine);
        view->resetSelection(current);
        return;
    }
    view->retitlePages(newLine);
    current = newLine;
    view->showLinePages(newLine);
    Q_EMIT lineChanged(newLine);
    view->refillSoon();
}

// Returning false makes addLine's transaction fail.
bool LinesController::copyCommonObjects(uchar newLine)
{
    // The identity objects come from line 0, or from the profile when line 0 has none; the
    // objects shared between lines come from line 0. One the source lacks is no failure; the
    // first copy that fails ends the copying.
    const bool fromLineZero = project->hasIndex(0, 0x1001);
    for (quint16 index : {0x1000, 0x1001, 0x1017, 0x1018, 0x1200}) {
        if (fromLineZero) {
            if (project->hasIndex(0, index) && !project->copyIndex(0, index, newLine, index))
                return false;
        } else if (profile && profile->hasIndex(ObjectDataBase::StagingLine, index)
                   && !project->copyIndexFrom(profile, ObjectDataBase::StagingLine, index, newLine, index, true)) {
            return false;
        }
    }
    for (quint16 index : project->getIndexList(0, 0x2000)) {
        ObjectDataBase::SUBINDEX_DATA_T subIndex;
        if (project->getSubIndex(0, index, 0, subIndex) && subIndex.sharedlines
            && !project->copyIndex(0, index, newLine, index))
            return false;
    }
    return true;
}

// Gives the new line the last line's type setting. A fresh node also gets a copy of all the last
// line's objects from 0x1000 to 0xFFFF, taken from the same database.
void LinesController::duplicateLastLine(uchar lastLine, uchar newLine)
{
    if (refuseBeyondLimit(newLine))
        return;
    // The type, the node and the copy of the line together, or the project stays as it was.
    const bool fresh = !project->hasNode(newLine);
    const bool written = project->runInTransaction([&]() {
        return project->setGeneralSetting(ProjectLines::lineTypeItem(newLine),
                                          project->getGeneralSetting(ProjectLines::lineTypeItem(lastLine)))
               && (!fresh
                   || (project->addNode(newLine, ObjectDataBase::NODE_DATA_T())
                       && project->copyLineFrom(project, lastLine, newLine, 0x1000, 0xFFFF)));
    });
    if (!written) {
        reportWriteFailure(newLine);
        view->refillSoon();
        return;
    }
    // When the node already existed only the type was copied, so current and the selection stay as
    // they were.
    if (!fresh)
        return;
    current = newLine;
    Q_EMIT lineChanged(newLine);
    view->refillSoon();
}

// Retypes the current line with one setting write and no transaction. The pages are shown again so
// the tool box follows the new type.
void LinesController::changeLineType()
{
    const int type = view->chooseProtocol(tr("Select CAN protocol for line %1:").arg(current));
    if (type == 0)
        return;
    if (!project->setGeneralSetting(ProjectLines::lineTypeItem(current), QString::number(type))) {
        reportWriteFailure(current);
        return;
    }
    view->showLinePages(current);
    Q_EMIT lineChanged(current);
    view->refillSoon();
}

void LinesController::deleteLastLine(uchar lastLine)
{
    if (!project->removeNode(lastLine)) {
        reportWriteFailure(lastLine);
        view->refillSoon();
        return;
    }
    const uchar shown = uchar(lastLine - 1);
    view->retitlePages(shown);
    Q_EMIT lineChanged(shown);
    current = shown;
    view->refillSoon();
}

void LinesController::reportWriteFailure(uchar line)
{
    reporter->report(tr("Line %1 could not be written to the project.").arg(line), project->getLastError(),
                     QMessageBox::Critical);
}
