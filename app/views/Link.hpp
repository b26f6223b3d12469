#pragma once

#include <QLabel>
#include <QUrl>

namespace grellan {

// A text link that opens its address in the default browser when clicked, or when it has the keyboard
// focus and Enter or Space is pressed. Tab reaches it as one stop.
class Link final : public QLabel {
  Q_OBJECT

public:
  Link(const QString& title, const QUrl& url, QWidget* parent = nullptr);

  const QUrl& url() const { return url_; }
  // Opens the address, as a click does.
  void activate();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QUrl url_;
};

// A text link that opens `url` in the default browser when activated.
Link* makeLink(const QString& title, const QUrl& url, QWidget* parent = nullptr);

} // namespace grellan
