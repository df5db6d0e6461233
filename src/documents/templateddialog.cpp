/*
 * Adds template loading to a document dialog. popupDoldur fills a menu with the templates offered
 * for m_body, and the F3 key or the added button pops it up. Choosing an entry looks the template
 * up again by its description, asks for confirmation, then loads its stored document through
 * editRow, loadAndShow and textFormat in that order. merge fills placeholders of the current
 * document with the given values and shows the result.
 */
#include "templateddialog.h"

#include "documentcontainer.h"
#include "templaterules.h"

#include "db/dberror.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace mizro::documents {

TemplatedDialog::TemplatedDialog(ui::Session &session, const ui::Body &body, QWidget *parent)
    : DocumentDialog(session, parent), m_body(body), m_menu(new QMenu(this)),
      m_templateButton(new QPushButton(QStringLiteral("F3-Şablon Ekle"), this))
{
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_templateButton->setObjectName(QStringLiteral("SB3"));
    // Neither Enter nor focus reaches the button, so the editor keeps both.
    m_templateButton->setAutoDefault(false);
    m_templateButton->setFocusPolicy(Qt::NoFocus);
    connect(m_templateButton, &QPushButton::clicked, this, &TemplatedDialog::showTemplateMenu);
    // Its key, as the editor's other commands have theirs.
    auto *key = new QAction(this);
    key->setObjectName(QStringLiteral("SablonEkle1"));
    key->setShortcut(QKeySequence(Qt::Key_F3));
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, this, &TemplatedDialog::showTemplateMenu);
    addAction(key);
    // The button is placed third in the dialog's button row.
    buttons()->insertWidget(2, m_templateButton);
}

void TemplatedDialog::popupDoldur()
{
    m_menu->clear();
    QVector<TemplateRules::Offer> offers;
    try {
        offers = TemplateRules::offered(m_session.database(), m_body);
    } catch (const db::DbError &e) {
        // On a database error the menu stays empty, since it was cleared above.
        m_session.messages().error(this, e);
        return;
    }
    int tag = 0;
    for (const TemplateRules::Offer &o : offers) {
        QString shown = o.description;
        // A single & would become a mnemonic, so it is doubled in the shown text. The plain
        // description goes into caption for popupClick to match.
        QAction *a = m_menu->addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setProperty("caption", o.description);
        a->setData(tag++);
        connect(a, &QAction::triggered, this, [this, a] { popupClick(a); });
    }
}

void TemplatedDialog::showTemplateMenu()
{
    const int entries = int(m_menu->actions().size());
    // The menu opens 10 pixels higher per entry, offset by m_menuPlace. With 5 entries it starts
    // 50 pixels above y() plus m_menuPlace.y().
    m_menu->popup(QPoint(x() + m_menuPlace.x(), y() - 10 * entries + m_menuPlace.y()));
}

void TemplatedDialog::popupClick(QAction *entry)
{
    const QString caption = entry->property("caption").toString();
    int number = -1;
    try {
        // The first template of the query carrying exactly this description.
        for (const TemplateRules::Offer &o : TemplateRules::offered(m_session.database(), m_body))
            if (o.description == caption) {
                number = o.number;
                break;
            }
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
        return;
    }
    // If no offer carries this description, nothing happens and no question is asked.
    if (number < 0)
        return;
    if (!m_session.messages().question(
            this, QStringLiteral("DİKKAT Bu Karar İçeriği Silinip Belirtilen Örnek bilgisi "
                                 "yüklenecektir. ONAYLIYORMUSUNUZ")))
        return;
    QByteArray value;
    try {
        value = TemplateRules::documentOf(m_session.database(), number);
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
        return;
    }
    editRow();
    loadAndShow(value);
    textFormat();
}

void TemplatedDialog::merge(const MergeValues &values, PlaceholderMerge::Style style)
{
    // An empty document has no placeholders, so nothing is merged or shown.
    if (container()->isEmpty())
        return;
    try {
        PlaceholderMerge::run(
            values,
            [this](const QString &placeholder, const QString &text) {
                return container()->replaceLast(placeholder, text);
            },
            style);
    } catch (const DocumentContainer::Error &e) {
        m_session.messages().error(this, e.text());
        return;
    }
    showDocument();
}

} // namespace mizro::documents
