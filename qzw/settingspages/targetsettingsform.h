#pragma once

#include <QPointer>
#include <QWidget>

class AnsiCHighlighter;
class QCheckBox;
class QComboBox;

namespace Ui {
class TargetSettingsForm;
}

// One further build target of the common settings page: timer interval, byte order, the two
// CAN filter switches, the target define and target-specific C defines. It never touches the
// project; the common settings page fills and reads it.
class TargetSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit TargetSettingsForm(QWidget *parent = nullptr);
    ~TargetSettingsForm() override;

    // timer: the timer cell read C-style ("0x2710" is 10000), 0 when it is no number;
    // endianness: the combo box's index (255 when none is selected).
    void getSettings(quint32 &timer, quint8 &endianness, bool &filter, bool &groupFilter, QString &defines,
                     QString &targetId) const;
    void setSettings(quint32 timer, quint8 endianness, bool filter, bool groupFilter, const QString &defines,
                     const QString &targetId);
    // The timer cell's text as shown, and as stored: an empty one stays empty.
    QString timerText() const;
    void showTimer(const QString &text);
    // A filter switch whose stored value the box cannot show is kept until the box is clicked.
    void keepStoredFilters(bool filter, bool groupFilter);
    void keptFilters(bool &filter, bool &groupFilter) const;

private:
    Ui::TargetSettingsForm *ui;
    QPointer<QComboBox> endianBox;
    QPointer<QCheckBox> filterBox;
    QPointer<QCheckBox> groupFilterBox;
    QPointer<AnsiCHighlighter> highlighter;
};
