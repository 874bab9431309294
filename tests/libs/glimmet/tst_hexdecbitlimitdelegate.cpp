/*
 * Tests a table delegate that checks each cell's number, written in decimal or with a 0x hex
 * prefix, against a limit taken from two data roles on the item: a bit length and an absolute
 * maximum. The delegate states the limit in a tooltip and paints out-of-range cells in bold red.
 * It limits its line editor to accepted forms, signals validity when editing starts, and answers
 * isValid for the cells it serves in its parent table. Painting is judged by rendering a cell onto
 * a white image and counting pixels, not by reading the font or colour.
 */
#include "hexdecbitlimitdelegate.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolTip>
#include <QTest>
#include <QSignalSpy>

namespace {

// The caller owns the returned item until setItem hands it to a table.
QTableWidgetItem *cell(const QString &text, int bits, int absMax)
{
    auto *item = new QTableWidgetItem(text);
    item->setData(HexDecBitLimitDelegate::BitLengthRole, bits);
    item->setData(HexDecBitLimitDelegate::AbsMaxRole, absMax);
    return item;
}

// A one-cell table served by a delegate whose parent is the table.
struct Table
{
    // The initializer list passes &table to the delegate; this relies on table being declared
    // before delegate, so that it is already constructed, and swapping the two fields would break
    // that.
    Table(const QString &text, int bits, int absMax)
        : table(1, 1)
        , delegate(new HexDecBitLimitDelegate(&table))
    {
        // The delegate serves every cell, so its isValid covers the single cell added below.
        table.setItemDelegate(delegate);
        table.setItem(0, 0, cell(text, bits, absMax));
    }
    QModelIndex index() const { return table.model()->index(0, 0); }
    QTableWidget table;
    HexDecBitLimitDelegate *delegate;
};

struct Ink
{
    int red = 0;
    int any = 0;
};

// Paints the cell on white and counts the red and the other non-white pixels.
Ink paintedInk(HexDecBitLimitDelegate *delegate, const QModelIndex &index)
{
    // 120 by 30 pixels holds the short texts of these tests; the Enabled state with black text
    // keeps valid cells free of red.
    QImage image(120, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette.setColor(QPalette::Text, Qt::black);
    option.state = QStyle::State_Enabled;
    {
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
    }
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == Qt::white)
                continue;
            ++ink.any;
            // A pixel counts as red when it is strongly red and weak in green and blue, so the
            // anti-aliased edges of red glyphs count while black and grey pixels do not.
            if (colour.red() > 150 && colour.green() < 100 && colour.blue() < 100)
                ++ink.red;
        }
    }
    return ink;
}

} // namespace

class TestHexDecBitLimitDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data();
    void limits();
    void invalidCellPaintsBoldRed();
    void otherTooltipsStayTheModels();
    void editorAcceptsDecimalAndLowerCasePrefix_data();
    void editorAcceptsDecimalAndLowerCasePrefix();
    void editStartReportsValidity();
    void isValidCountsOnlyItsOwnCells();
};

void TestHexDecBitLimitDelegate::limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("absMax");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("tooltip");

    // The rows show the limit as the larger of 2^bits − 1 and the absolute maximum. With 4 bits
    // the limit is 15, so 0x1F, which is 31, is out. With 8 bits and 100 the limit stays 255, so
    // 256 is out. With 8 bits and 300 it is 300, so 0x12d, 301, is out. With 0 bits the tooltip
    // drops its Bits part.
    QTest::newRow("4 bits, 0x1F") << "0x1F" << 4 << 0 << false << "Max Value: 15 / 0xf - 4 Bits";
    QTest::newRow("4 bits, 15") << "15" << 4 << 0 << true << "Max Value: 15 / 0xf - 4 Bits";
    QTest::newRow("absolute maximum alone") << "1000" << 0 << 1000 << true << "Max Value: 1000 / 0x3e8";
    QTest::newRow("absolute maximum alone, above") << "1001" << 0 << 1000 << false << "Max Value: 1000 / 0x3e8";
    QTest::newRow("8 bits") << "255" << 8 << 0 << true << "Max Value: 255 / 0xff - 8 Bits";
    QTest::newRow("8 bits, absolute maximum below") << "256" << 8 << 100 << false << "Max Value: 255 / 0xff - 8 Bits";
    QTest::newRow("8 bits, absolute maximum 300") << "300" << 8 << 300 << true << "Max Value: 300 / 0x12c - 8 Bits";
    QTest::newRow("8 bits, absolute maximum 300, above") << "0x12d" << 8 << 300 << false
                                                         << "Max Value: 300 / 0x12c - 8 Bits";
    // From 31 bits upward the limit stops at 2147483647, the largest int, while 30 bits give
    // 1073741823.
    for (int bits : {31, 32, 64})
        QTest::addRow("%d bits", bits) << "2147483647" << bits << 0 << true
                                       << QStringLiteral("Max Value: 2147483647 / 0x7fffffff - %1 Bits").arg(bits);
    QTest::newRow("30 bits") << "0x40000000" << 30 << 0 << false << "Max Value: 1073741823 / 0x3fffffff - 30 Bits";
    // A leading 0 reads as octal, so 010 is 8 and exceeds the 3-bit limit of 7; texts that do not
    // convert to an int count as 0 and so pass.
    QTest::newRow("octal 010 is 8") << "010" << 3 << 0 << false << "Max Value: 7 / 0x7 - 3 Bits";
    QTest::newRow("text reads as 0") << "abc" << 3 << 0 << true << "Max Value: 7 / 0x7 - 3 Bits";
    QTest::newRow("beyond int reads as 0") << "99999999999" << 3 << 0 << true << "Max Value: 7 / 0x7 - 3 Bits";
}

void TestHexDecBitLimitDelegate::limits()
{
    QFETCH(QString, text);
    QFETCH(int, bits);
    QFETCH(int, absMax);
    QFETCH(bool, valid);
    QFETCH(QString, tooltip);
    Table t(text, bits, absMax);
    QCOMPARE(t.delegate->isValid(), valid);
    // Red ink must appear exactly when the cell is invalid.
    QCOMPARE(paintedInk(t.delegate, t.index()).red > 0, !valid);

    // The positions are arbitrary; helpEvent must accept the tooltip event and show the limit text
    // wherever the event lands.
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), QPoint(50, 50));
    QStyleOptionViewItem option;
    QVERIFY(t.delegate->helpEvent(&event, &t.table, option, t.index()));
    QCOMPARE(QToolTip::text(), tooltip);
}

void TestHexDecBitLimitDelegate::invalidCellPaintsBoldRed()
{
    Table invalid("0x1F", 4, 0);
    Table valid("0x1F", 8, 0);
    const Ink invalidInk = paintedInk(invalid.delegate, invalid.index());
    const Ink validInk = paintedInk(valid.delegate, valid.index());
    QCOMPARE(validInk.red, 0);
    QVERIFY(invalidInk.red > 0);
    // The same text in bold covers more pixels.
    QVERIFY2(invalidInk.any > validInk.any, qPrintable(QStringLiteral("%1 %2").arg(invalidInk.any).arg(validInk.any)));
}

void TestHexDecBitLimitDelegate::otherTooltipsStayTheModels()
{
    // A limit of 0: the model's own tooltip, or none.
    Table t("1", 0, 0);
    QVERIFY(!t.delegate->isValid());
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), QPoint(50, 50));
    QStyleOptionViewItem option;
    // When the limit is 0 and the model has no tooltip, the delegate returns false and leaves the
    // event unhandled. Once the item has a tooltip, that tip is shown instead. An invalid index is
    // refused.
    QVERIFY(!t.delegate->helpEvent(&event, &t.table, option, t.index()));
    t.table.item(0, 0)->setToolTip("the model's own tip");
    QVERIFY(t.delegate->helpEvent(&event, &t.table, option, t.index()));
    QCOMPARE(QToolTip::text(), QStringLiteral("the model's own tip"));
    QVERIFY(!t.delegate->helpEvent(&event, &t.table, option, QModelIndex()));
}

void TestHexDecBitLimitDelegate::editorAcceptsDecimalAndLowerCasePrefix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("decimal") << "123" << true;
    QTest::newRow("hex upper digits") << "0x1F" << true;
    QTest::newRow("hex lower digits") << "0x1f" << true;
    // The validator takes digits, or a lower-case 0x followed by hex digits of either case; signs,
    // blanks, an upper-case 0X and bare hex digits are refused.
    QTest::newRow("upper-case prefix") << "0X1F" << false;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("blank") << " 1" << false;
    QTest::newRow("hex digits without prefix") << "1f" << false;
}

void TestHexDecBitLimitDelegate::editorAcceptsDecimalAndLowerCasePrefix()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    HexDecBitLimitDelegate delegate;
    QWidget parent;
    // The editor must be a QLineEdit parented to the given widget; an invalid index is enough
    // because the editor does not depend on the cell.
    QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex());
    auto *lineEdit = qobject_cast<QLineEdit *>(editor);
    QVERIFY(lineEdit);
    QCOMPARE(lineEdit->parent(), &parent);
    QTest::keyClicks(lineEdit, typed);
    // A refused key is dropped by the validator, so comparing the text with what was typed catches
    // a rejection in mid-input as well as an unacceptable final text.
    QCOMPARE(lineEdit->text() == typed && lineEdit->hasAcceptableInput(), accepted);
}

void TestHexDecBitLimitDelegate::editStartReportsValidity()
{
    Table t("0x1F", 4, 0);
    t.table.item(0, 0)->setData(Qt::EditRole, "0x1F");
    // The signal carries the table item and whether its value lies within the limit.
    QSignalSpy spy(t.delegate, &HexDecBitLimitDelegate::sigValidityChanged);
    QLineEdit editor;
    // setEditorData copies the cell text into the editor and reports validity once per call: 0x1F
    // against 4 bits gives false, and 15 gives true.
    t.delegate->setEditorData(&editor, t.index());
    QCOMPARE(editor.text(), QStringLiteral("0x1F"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<QTableWidgetItem *>(), t.table.item(0, 0));
    QCOMPARE(spy.first().at(1).toBool(), false);

    t.table.item(0, 0)->setText("15");
    t.delegate->setEditorData(&editor, t.index());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().at(1).toBool(), true);

    // Texts that do not convert report nothing.
    for (const char *text : {"abc", "99999999999"}) {
        t.table.item(0, 0)->setText(text);
        t.delegate->setEditorData(&editor, t.index());
        QCOMPARE(editor.text(), QString::fromLatin1(text));
    }
    QCOMPARE(spy.size(), 2);

    // Outside a table widget nothing is reported and everything counts as valid.
    HexDecBitLimitDelegate loose;
    QSignalSpy looseSpy(&loose, &HexDecBitLimitDelegate::sigValidityChanged);
    t.table.item(0, 0)->setText("0x1F");
    loose.setEditorData(&editor, t.index());
    QCOMPARE(looseSpy.size(), 0);
    QVERIFY(loose.isValid());
}

void TestHexDecBitLimitDelegate::isValidCountsOnlyItsOwnCells()
{
    QTableWidget table(2, 2);
    auto *delegate = new HexDecBitLimitDelegate(&table);
    table.setItemDelegateForColumn(0, delegate);
    table.setItem(0, 0, cell("15", 4, 0));
    table.setItem(1, 0, cell("7", 4, 0));
    table.setItem(0, 1, cell("0x1F", 4, 0)); // served by the table's default delegate
    // Only column 0 uses this delegate, so the 0x1F in column 1 does not count, and both of its
    // own cells, 15 and 7, fit in 4 bits; 16 in row 1 then makes it invalid.
    QVERIFY(delegate->isValid());
    table.item(1, 0)->setText("16");
    QVERIFY(!delegate->isValid());
}

QTEST_MAIN(TestHexDecBitLimitDelegate)
#include "tst_hexdecbitlimitdelegate.moc"
