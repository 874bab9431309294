#pragma once

#include "glimmet_global.h"

#include <QDialog>
#include <QFile>
#include <QList>
#include <QMovie>
#include <QPair>
#include <QPointer>
#include <QString>

namespace Ui {
class TipOfTheDay;
}

// Pages through the tips of a tip file, one line per tip: "text;picture" (only the first and
// the last part count). Pictures come from the application's resources under ":/totd/totd/";
// a name ending in "gif" plays as an animation. The owner keeps the settings: it gives the tip
// shown last and the check box state, and learns both back through newTipValues, which only
// the Close button emits. Tip indices are one byte, so only the first 256 tips are reachable.
class GLIMMET_EXPORT TipOfTheDay : public QDialog
{
    Q_OBJECT

public:
    TipOfTheDay(const QString &tipFileName, bool showTips, uchar lastTip, QWidget *parent = nullptr);
    ~TipOfTheDay() override;

Q_SIGNALS:
    void newTipValues(uchar lastTip, bool showTips);

protected:
    void changeEvent(QEvent *event) override;

private Q_SLOTS:
    void on_btnClose_clicked();
    void on_btnNext_clicked();
    void on_btnPrev_clicked();

private:
    bool parseTipFile();
    void showNewTip(uchar index);

    Ui::TipOfTheDay *ui;
    uchar lastTip;
    QPointer<QFile> tipFile;
    QList<QPair<QString, QString>> tips;
    QPointer<QMovie> movie;
};
