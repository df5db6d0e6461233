/*
 * Shows the templates of a data set as a scrolling stack of TemplatePanel rows and turns the
 * panels' signals into edits of that data set. Model resets, insertions and removals rebuild every
 * panel, while value changes and a new current row only refill them. Each edit first makes its row
 * current through enter(), which refuses while the row being left cannot be stored. Opening the
 * document editor, removal and leaving all go through TemplateRules, whose last error is reported
 * through tell().
 */
#include "templatelist.h"

#include "templateeditor.h"
#include "templatepanel.h"
#include "templaterules.h"

#include "db/dataset.h"
#include "ui/addbutton.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace mizro::documents {

TemplateList::TemplateList(ui::Session &session, ui::DialogRunner &dialogs, QWidget *parent)
    : ButtonCloseDialog(parent), m_session(session), m_dialogs(dialogs),
      m_rules(std::make_unique<TemplateRules>(session)), m_scroll(new QScrollArea(this)),
      m_list(new QWidget), m_listLayout(new QVBoxLayout(m_list)),
      m_exit(new QPushButton(QStringLiteral("Çıkış"), this))
{
    setObjectName(QStringLiteral("TFRMKARORN"));
    setWindowTitle(QStringLiteral("Karar Örneği"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(820, 640);

    auto *header = new QLabel(QStringLiteral("KARAR ŞABLONLARI LİSTESİ"), this);
    header->setObjectName(QStringLiteral("Label1"));
    QFont big = header->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    header->setFont(big);
    header->setAlignment(Qt::AlignCenter);

    m_scroll->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget hands m_list to the scroll area, which owns it from then on.
    m_scroll->setWidget(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    // The stretch stays last, so panels inserted before it stack from the top.
    m_listLayout->addStretch(1);
    m_scroll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_scroll, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        QAction *add = menu.addAction(QStringLiteral("Ekle"));
        if (menu.exec(m_scroll->mapToGlobal(at)) == add)
            addTemplate();
    });

    m_exit->setObjectName(QStringLiteral("BitBtn1"));
    m_exit->setAutoDefault(false);
    connect(m_exit, &QPushButton::clicked, this, [this] { leave(); });
    // A new template is found without the context menu: a button, and Insert.
    QPushButton *add = ui::addButton(QStringLiteral("Şablon Ekle (Ins)"), this);
    add->setObjectName(QStringLiteral("SablonEkle"));
    connect(add, &QPushButton::clicked, this, &TemplateList::addTemplate);
    auto *insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(insert, &QShortcut::activated, this, &TemplateList::addTemplate);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch(1);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);

    db::DataSet &ds = m_rules->templates();
    // Changes in the row count need new panels; value and current-row changes only need them
    // refilled.
    connect(&ds, &QAbstractItemModel::modelReset, this, &TemplateList::rebuild);
    connect(&ds, &QAbstractItemModel::rowsInserted, this, &TemplateList::rebuild);
    connect(&ds, &QAbstractItemModel::rowsRemoved, this, &TemplateList::rebuild);
    connect(&ds, &QAbstractItemModel::dataChanged, this, &TemplateList::refreshPanels);
    connect(&ds, &db::DataSet::currentRowChanged, this, &TemplateList::refreshPanels);
}

TemplateList::~TemplateList() = default;

void TemplateList::tell(const QString &text, const QString &details)
{
    if (text.isEmpty())
        return;
    // This one text is shown as information; every other text is shown as an error with its
    // details.
    if (text == TemplateRules::emptyDescriptionText())
        m_session.messages().information(this, text);
    else
        m_session.messages().error(this, text, details);
}

void TemplateList::showEvent(QShowEvent *event)
{
    ButtonCloseDialog::showEvent(event);
    try {
        // The list is loaded at every show. A failure shows the error and leaves the panels as
        // they were.
        m_rules->list();
    } catch (const db::DbError &e) {
        m_session.messages().error(this, e);
    }
}

void TemplateList::rebuild()
{
    // Panels go through deleteLater, so one still inside its own signal is not destroyed under it.
    for (TemplatePanel *p : m_panels)
        p->deleteLater();
    m_panels.clear();
    db::DataSet &ds = m_rules->templates();
    // The length of the ACIK column bounds each panel's description.
    const int length = ds.fieldLength(QStringLiteral("ACIK"));
    for (int r = 0; r < ds.count(); ++r) {
        auto *p = new TemplatePanel(r, length, m_list);
        // Each panel is inserted at index r, ahead of the stretch.
        m_listLayout->insertWidget(r, p);
        connect(p, &TemplatePanel::entered, this, &TemplateList::enter);
        connect(p, &TemplatePanel::typeEdited, this, [this](int row, const QString &type) {
            // A value is written only once its row has become current, so it never lands on
            // another row.
            if (enter(row))
                m_rules->templates().setValue(QStringLiteral("TUR"), type);
        });
        connect(p, &TemplatePanel::descriptionEdited, this, [this](int row, const QString &text) {
            if (enter(row))
                m_rules->templates().setValue(QStringLiteral("ACIK"), text);
        });
        connect(p, &TemplatePanel::documentRequested, this, &TemplateList::openDocument);
        connect(p, &TemplatePanel::deleteRequested, this, &TemplateList::removeTemplate);
        connect(p, &TemplatePanel::addRequested, this, &TemplateList::addTemplate);
        m_panels << p;
    }
    sizePanels();
    refreshPanels();
}

void TemplateList::refreshPanels()
{
    const db::DataSet &ds = m_rules->templates();
    for (TemplatePanel *p : m_panels) {
        const int r = p->row();
        // A panel past the data set's end is skipped until the next rebuild removes it.
        if (r >= ds.count())
            continue;
        const QString type = ds.rowValue(r, QStringLiteral("TUR")).toString();
        p->showValues(type, TemplateRules::bodyText(type), ds.rowValue(r, QStringLiteral("SNO")),
                      ds.rowValue(r, QStringLiteral("ACIK")).toString());
        p->setCurrent(r == ds.currentRow());
    }
    if (ds.currentRow() >= 0 && ds.currentRow() < m_panels.size())
        m_scroll->ensureWidgetVisible(m_panels[ds.currentRow()], 0, 0);
}

void TemplateList::resizeEvent(QResizeEvent *event)
{
    ButtonCloseDialog::resizeEvent(event);
    sizePanels();
}

void TemplateList::sizePanels()
{
    // Four panels fill the list.
    const int height = qMax(90, (m_scroll->viewport()->height() - 8) / 4);
    for (TemplatePanel *p : m_panels)
        p->setFixedHeight(height);
}

bool TemplateList::enter(int row)
{
    db::DataSet &ds = m_rules->templates();
    // If the row is already current, nothing needs storing.
    if (ds.currentRow() == row)
        return true;
    if (ds.setCurrentRow(row))
        return true;
    // The data set refused to move, and its own error text and details explain why.
    tell(ds.lastError(), ds.lastErrorDetails());
    // The row being left keeps the focus until it can be stored.
    if (ds.currentRow() >= 0 && ds.currentRow() < m_panels.size())
        m_panels[ds.currentRow()]->descriptionBox()->setFocus();
    return false;
}

void TemplateList::addTemplate()
{
    if (!m_rules->add()) {
        tell(m_rules->lastError(), m_rules->lastErrorDetails());
        return;
    }
    const int row = m_rules->templates().currentRow();
    // Focus goes to the new current row's description only if a panel stands for that row.
    if (row >= 0 && row < m_panels.size())
        m_panels[row]->descriptionBox()->setFocus();
}

void TemplateList::openDocument(int row)
{
    if (!enter(row))
        return;
    db::DataSet &ds = m_rules->templates();
    const int number = ds.value(QStringLiteral("SNO")).toInt();
    // A row without a number (0) opens no editor.
    if (number == 0)
        return;
    // The document is written by the template's number: the row is stored first.
    if (!m_rules->postPending()) {
        tell(m_rules->lastError(), m_rules->lastErrorDetails());
        return;
    }
    TemplateEditor editor(m_session, *m_rules, this);
    // The editor runs only when prepare succeeds for this number.
    if (editor.prepare(number))
        m_dialogs.exec(editor);
}

void TemplateList::removeTemplate(int row)
{
    if (!enter(row))
        return;
    // The row is made current first, so remove acts on the row whose button was pressed.
    if (!m_rules->remove(this))
        tell(m_rules->lastError(), m_rules->lastErrorDetails());
}

bool TemplateList::leave()
{
    // A row that cannot be stored keeps the dialog open, and leave returns false.
    if (!m_rules->postPending()) {
        tell(m_rules->lastError(), m_rules->lastErrorDetails());
        return false;
    }
    // Every change was committed by its own command.
    m_rules->templates().close();
    // The dialog closes as accepted only after the pending row is stored and the data set is
    // closed.
    closeThroughButton(QDialog::Accepted);
    return true;
}

} // namespace mizro::documents
