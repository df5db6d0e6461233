/*
 * Shows the program's messages as modal QMessageBox dialogs. Each kind of box is built by a static
 * function that returns it without showing it. The matching Messages override runs that box with
 * exec() and turns the pressed button into the answer, so the boxes can also be built and
 * inspected without being run. Information and error boxes carry the application name as their
 * title; question boxes are left untitled.
 */
#include "messages.h"

#include "db/dberror.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace mizro::ui {

namespace {
// The title used by information and error boxes.
QString applicationTitle()
{
    return QApplication::applicationName();
}
} // namespace

std::unique_ptr<QMessageBox> BoxMessages::informationBox(QWidget *parent, const QString &text)
{
    return std::make_unique<QMessageBox>(QMessageBox::Information, applicationTitle(), text,
                                         QMessageBox::Ok, parent);
}

std::unique_ptr<QMessageBox> BoxMessages::questionBox(QWidget *parent, const QString &text,
                                                      const QString &about)
{
    // No is both the default and the escape, so Enter, Esc and closing the box all answer No.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QString(), text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    if (!about.isEmpty())
        box->setInformativeText(about);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QMessageBox> BoxMessages::choiceBox(QWidget *parent, const QString &text,
                                                    const QStringList &buttons)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QString(), text,
                                             QMessageBox::NoButton, parent);
    // With buttons {"A", "B", "C"}: A is the default, A and B accept, and C takes the reject role
    // and is the escape.
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *b =
            box->addButton(buttons[i], i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                               : QMessageBox::AcceptRole);
        if (i == 0)
            box->setDefaultButton(b);
        if (i == buttons.size() - 1)
            box->setEscapeButton(b);
    }
    return box;
}

std::unique_ptr<QMessageBox> BoxMessages::questionWithCancelBox(QWidget *parent,
                                                                const QString &text)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Question, QString(), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

std::unique_ptr<QMessageBox> BoxMessages::errorBox(QWidget *parent, const QString &text,
                                                   const QString &details)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, applicationTitle(), text,
                                             QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box->setDetailedText(details);
    return box;
}

void BoxMessages::information(QWidget *parent, const QString &text)
{
    informationBox(parent, text)->exec();
}

bool BoxMessages::question(QWidget *parent, const QString &text, const QString &about)
{
    return questionBox(parent, text, about)->exec() == QMessageBox::Yes;
}

// Answers with the index of the pressed button, in the order the buttons were given.
int BoxMessages::choose(QWidget *parent, const QString &text, const QStringList &buttons)
{
    const auto box = choiceBox(parent, text, buttons);
    box->exec();
    const int chosen = box->buttons().indexOf(box->clickedButton());
    // buttons() keeps the order they were added in; a box closed otherwise
    // answers with its escape.
    return chosen < 0 ? int(buttons.size()) - 1 : chosen;
}

Messages::Answer BoxMessages::questionWithCancel(QWidget *parent, const QString &text)
{
    // exec() returns the standard button that was pressed; anything other than Yes or No, Cancel
    // included, becomes Cancel.
    switch (questionWithCancelBox(parent, text)->exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// Passes the database error's message and details on to the virtual error, so each kind of
// Messages shows it in its own way.
void Messages::error(QWidget *parent, const db::DbError &e)
{
    error(parent, e.message(), e.details());
}

void BoxMessages::error(QWidget *parent, const QString &text, const QString &details)
{
    errorBox(parent, text, details)->exec();
}

} // namespace mizro::ui
