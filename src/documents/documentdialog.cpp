/*
 * Implements a modal document screen around a container: the constructor lays out a header area,
 * the container and a button row, and binds save and cancel to both the buttons and F5/F6 window
 * shortcuts. A subclass calls openDocument, which creates the container's object, loads the stored
 * bytes and shows them. save pulls the bytes back out of the container and passes them to the
 * subclass's store, and the dialog leaves only when that succeeds. m_replaced and m_legacy are set
 * during loading and steer hasUnsavedChanges and save; each exit goes through leave, which closes
 * a non-empty container before the dialog closes.
 */
#include "documentdialog.h"

#include "documentcontainer.h"
#include "storeddocument.h"

#include "ui/messages.h"
#include "ui/session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace mizro::documents {

DocumentDialog::DocumentDialog(ui::Session &session, QWidget *parent)
    : ButtonCloseDialog(parent), m_session(session),
      m_container(new DocumentContainer(session.messages(), session.files(), this)),
      m_save(new QPushButton(QStringLiteral("F5-Kayıt"), this)),
      m_cancel(new QPushButton(QStringLiteral("F6-Vazgeç"), this)), m_body(new QVBoxLayout),
      m_buttons(new QHBoxLayout)
{
    // These hints leave out a close button, so the window is left only through the buttons, the
    // keys or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint);
    m_save->setObjectName(QStringLiteral("SB1"));
    m_cancel->setObjectName(QStringLiteral("SB2"));
    for (QPushButton *b : {m_save, m_cancel}) {
        // With no auto-default and no focus, Enter typed in the document never presses a button,
        // and the focus stays in the container.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // A screen whose cancel is the Esc key ("ESC-Çıkış") asks as Esc does.
    const auto cancelCommand = [this] {
        // m_cancelKey is read only when the command runs, after the F6 entry below has been stored
        // in it. Its current shortcut, not the F6 it starts with, decides between the asking
        // escape and a plain cancel.
        if (m_cancelKey->shortcut() == QKeySequence(Qt::Key_Escape))
            escape();
        else
            cancel();
    };
    connect(m_cancel, &QPushButton::clicked, this, cancelCommand);
    // The keys through entries nobody sees.
    const auto key = [this](Qt::Key k, const QString &name, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(QKeySequence(k));
        // Window context lets the keys fire while the container, not the dialog itself, has the
        // focus.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    key(Qt::Key_F5, QStringLiteral("Kayit1"), [this] { save(); });
    m_cancelKey = key(Qt::Key_F6, QStringLiteral("Vazgec1"), cancelCommand);

    m_buttons->addWidget(m_save);
    m_buttons->addWidget(m_cancel);
    m_buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(m_body);
    layout->addWidget(m_container, 1);
    layout->addLayout(m_buttons);
}

void DocumentDialog::openDocument(const QByteArray &stored)
{
    // m_legacy is cleared on each opening. A failed creation is reported, but loading is still
    // tried.
    m_asRead = stored;
    m_legacy = false;
    try {
        m_container->createObject(QStringLiteral("Word.Document"));
    } catch (const DocumentContainer::Error &e) {
        m_session.messages().error(this, e.text());
    }
    loadAndShow(stored);
    // loadAndShow marks the document as replaced; the first load is not a replacement, so the flag
    // is cleared again.
    m_replaced = false;
}

void DocumentDialog::loadAndShow(const QByteArray &value)
{
    m_replaced = true;
    // On a legacy value the container stays empty, and save then refuses to write over the stored
    // value.
    if (m_container->textGetir(value) == DocumentContainer::Loaded::Legacy) {
        m_legacy = true;
        m_session.messages().information(this, StoredDocument::legacyText());
        return;
    }
    showDocument();
}

bool DocumentDialog::showDocument(bool quiet)
{
    try {
        m_container->doVerb(-1);
        return true;
    } catch (const DocumentContainer::Error &e) {
        // quiet lets a caller test whether showing works without an error box; the result is false
        // either way.
        if (!quiet)
            m_session.messages().error(this, e.text());
        return false;
    }
}

bool DocumentDialog::save()
{
    if (m_legacy && m_container->isEmpty()) {
        // Never store a blank over a document this program cannot open.
        m_session.messages().information(this, StoredDocument::legacyText());
        return false;
    }
    QByteArray value;
    try {
        value = m_container->saveToStream();
    } catch (const DocumentContainer::Error &e) {
        m_session.messages().error(this, e.text());
        return false;
    }
    // store has already told the clerk why it failed; the window stays open.
    if (!store(value))
        return false;
    leave(QDialog::Accepted);
    return true;
}

QString DocumentDialog::saveQuestion()
{
    return QStringLiteral("Değişiklikler kaydedilsin mi?");
}

bool DocumentDialog::hasUnsavedChanges() const
{
    // An empty container never counts as changed. After a replacement the document counts as
    // changed even when it has not been edited.
    return !m_container->isEmpty() && (m_replaced || m_container->document()->isModified());
}

void DocumentDialog::cancel()
{
    leave(QDialog::Rejected);
}

void DocumentDialog::escape()
{
    if (hasUnsavedChanges()) {
        // Yes saves, and a failed save keeps the window open. Cancel stays. No falls through to a
        // plain cancel.
        switch (m_session.messages().questionWithCancel(this, saveQuestion())) {
        case ui::Messages::Answer::Yes:
            save();
            return;
        case ui::Messages::Answer::Cancel:
            return;
        case ui::Messages::Answer::No:
            break;
        }
    }
    cancel();
}

void DocumentDialog::leave(int result)
{
    // Only a container that holds a document is closed.
    if (!m_container->isEmpty())
        m_container->close();
    closeThroughButton(result);
}

} // namespace mizro::documents
