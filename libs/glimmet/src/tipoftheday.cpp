/*
 * Shows tips read from a text file, one per line, each holding a text and a picture name separated
 * by a semicolon. Next and previous buttons wrap around the list. Pictures come from the resource
 * folder: a gif name plays as an animation, and other images are limited in height. The close
 * button reports the last shown tip and the checkbox state through newTipValues. Tip positions are
 * one byte, so only the first 256 tips can be reached.
 */
#include "tipoftheday.h"

#include "ui_tipoftheday.h"

#include <QScrollBar>

namespace {

const char *const picturePath = ":/totd/totd/%1";
constexpr int pictureHeight = 440;

} // namespace

// The first tip shown is the one after lastTip. When the file cannot be opened, no tip is shown
// and the dialog stays open and empty.
TipOfTheDay::TipOfTheDay(const QString &tipFileName, bool showTips, uchar lastTip, QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::TipOfTheDay)
    , lastTip(lastTip)
    , tipFile(new QFile(tipFileName))
{
    ui->setupUi(this);
    ui->checkBox->setChecked(showTips);
    if (parseTipFile())
        on_btnNext_clicked();
    ui->textBrowser->document()->setDocumentMargin(10);
}

TipOfTheDay::~TipOfTheDay()
{
    delete tipFile;
    delete movie;
    delete ui;
}

bool TipOfTheDay::parseTipFile()
{
    if (!tipFile->open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!tipFile->atEnd()) {
        const QString line = QString::fromUtf8(tipFile->readLine());
        // A blank line still holds its line break and stays a tip without text or picture.
        if (line.isEmpty())
            continue;
        // Text comes from before the first semicolon and the picture from after the last one. A
        // line without a semicolon gives the same string for both, and simplified drops the
        // trailing line break from the picture name.
        const QStringList parts = line.split(QLatin1Char(';'));
        tips.append({parts.first(), parts.last().simplified()});
    }
    return true;
}

void TipOfTheDay::showNewTip(uchar index)
{
    // An index past the list closes the dialog. An empty list gives such an index on both next and
    // previous.
    if (index >= tips.size()) {
        close();
        return;
    }
    lastTip = index;
    const QPair<QString, QString> &tip = tips.at(index);
    ui->textBrowser->clear();
    ui->imgLabel->clear();
    // An animation no longer shown stops with its tip.
    delete movie;
    ui->textBrowser->append(tip.first);
    ui->textBrowser->adjustSize();

    const QString path = QString::fromLatin1(picturePath).arg(tip.second);
    if (tip.second.isEmpty() || !QFile::exists(path)) {
        ui->imgLabel->hide();
    } else {
        ui->imgLabel->show();
        // A gif label takes the height of the first frame. Another image taller than 440 pixels is
        // scaled down to 440; a smaller one is shown at its own height, so a 300-pixel image
        // leaves the label 300 high.
        if (tip.second.endsWith(QLatin1String("gif"))) {
            const QPixmap frame(path);
            movie = new QMovie(path, QByteArray());
            ui->imgLabel->setMovie(movie);
            ui->imgLabel->resize(ui->imgLabel->width(), frame.height());
            movie->start();
        } else {
            const QPixmap picture(path);
            ui->imgLabel->resize(ui->imgLabel->width(), pictureHeight);
            if (picture.height() <= ui->imgLabel->height()) {
                ui->imgLabel->setPixmap(picture);
                ui->imgLabel->resize(ui->imgLabel->width(), picture.height());
            } else {
                ui->imgLabel->setPixmap(
                    picture.scaledToHeight(ui->imgLabel->height(), Qt::SmoothTransformation));
            }
        }
    }
    ui->textBrowser->verticalScrollBar()->setValue(ui->textBrowser->verticalScrollBar()->minimum());
}

void TipOfTheDay::on_btnNext_clicked()
{
    // One-byte arithmetic: the tip count enters by its lowest byte.
    const uchar next = uchar(lastTip + 1);
    showNewTip(next < uchar(tips.size()) ? next : uchar(0));
}

void TipOfTheDay::on_btnPrev_clicked()
{
    // From the first tip this goes to the last. With no tips, the count minus one wraps to 255 and
    // showNewTip closes the dialog.
    showNewTip(lastTip == 0 ? uchar(tips.size() - 1) : uchar(lastTip - 1));
}

void TipOfTheDay::on_btnClose_clicked()
{
    Q_EMIT newTipValues(lastTip, ui->checkBox->isChecked());
    close();
}

void TipOfTheDay::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
