#include "views/Link.hpp"

#include "platform/Workspace.hpp"
#include "views/Accessible.hpp"

#include <QKeyEvent>
#include <QPainter>

namespace grellan {

Link::Link(const QString& title, const QUrl& url, QWidget* parent)
    : QLabel(QString("<a href=\"%1\">%2</a>").arg(url.toString().toHtmlEscaped(), title.toHtmlEscaped()), parent),
      url_(url) {
  Accessible::install();
  setAccessibleName(title);
  // The label's own keyboard handling of links takes a second Tab to reach the anchor inside it; the
  // link is one stop for Tab and handles its keys itself.
  setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  setFocusPolicy(Qt::StrongFocus);
  // Room for the focus ring around the text.
  setContentsMargins(2, 1, 2, 1);
  QObject::connect(this, &QLabel::linkActivated, this,
                   [](const QString& address) { Workspace::openUrl(QUrl(address)); });
}

void Link::activate() { emit linkActivated(url_.toString()); }

void Link::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      activate();
      event->accept();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void Link::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (hasFocus()) {
    QPainter painter(this);
    Accessible::drawFocusRing(painter, *this);
  }
}

Link* makeLink(const QString& title, const QUrl& url, QWidget* parent) { return new Link(title, url, parent); }

} // namespace grellan
