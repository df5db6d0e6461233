#pragma once

#include "pagesetup.h"

#include <QScrollArea>
#include <QTimer>
#include <memory>

class QTextDocument;

namespace mizro::documents {

class PrintedPages;

/// The document as it will print: page under page on its paper, with the
/// margins, the header, the footer and the page numbers. Follows the
/// document's changes; zooms with Ctrl+wheel, Ctrl+plus and Ctrl+minus.
class PageView : public QScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    /// Null shows nothing.
    void setDocument(const QTextDocument *document, const PageSetup &page);
    /// Lays the pages out again now (otherwise shortly after a change).
    void refresh();

    /// Per cent of the paper's real size.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    static QList<int> zoomSteps();
    int pageCount() const;

signals:
    void zoomChanged(int percent);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Sheets;
    void relayout();
    void step(int direction);

    const QTextDocument *m_document = nullptr;
    PageSetup m_page;
    std::unique_ptr<PrintedPages> m_pages;
    Sheets *m_sheets;
    QTimer m_later;
    int m_zoom = 100;
};

} // namespace mizro::documents
