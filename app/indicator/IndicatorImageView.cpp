/*
 * Draws the indicator badge, a rounded rectangle in the mode's colour with the two widget texts
 * and the mode letter clipped inside it, and lets a left-button drag move its window. A 0.5-second
 * timer refreshes the widget texts and lays out the letter from the current bounds, repainting
 * only when a layer changed. Dragging uses the platform's system move where it works; otherwise
 * the pointer's offset from the window is kept from press to release.
 */
#include "indicator/IndicatorImageView.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace grellan {

IndicatorImageView::IndicatorImageView(QSizeF bounds, QWidget* parent) : QWidget(parent), bounds_(bounds) {
  commonInit();
}

void IndicatorImageView::commonInit() {
  setAttribute(Qt::WA_TranslucentBackground);
  widgets_ = std::make_unique<Widgets>(*this);
  widgets_->commonInit();

  indicatorText_.string = "n";
  indicatorText_.foregroundColor = Qt::white;
  indicatorText_.contentsScale = scale();
  indicatorText_.frame = QRectF(QPointF(), bounds_);
  indicatorText_.fontSize = 18.0;
  indicatorText_.mediumWeight = true;
  indicatorText_.shadowOpacity = 0.2;
  indicatorText_.shadowOffset = QPointF(1.2, -1.2);

  cornerRadius_ = 6.0;

  // The timer belongs to the view, so it stops with it.
  timer_.setInterval(500);
  connect(&timer_, &QTimer::timeout, this, &IndicatorImageView::refreshWidgets);
  timer_.start();
}

// Nothing is redrawn here; the letter takes the new size at the next refresh.
void IndicatorImageView::setBounds(QSizeF bounds) { bounds_ = bounds; }

void IndicatorImageView::setIndicator(IndicatorState state) {
  backgroundColor_ = color(state);
  indicatorText_.string = character(state);
  update();
}

void IndicatorImageView::refreshWidgets() {
  // Copies taken before the refresh, so the comparison below can tell whether anything changed.
  const TextLayer top = widgets_->topWidgetText;
  const TextLayer bottom = widgets_->bottomWidgetText;
  const TextLayer letter = indicatorText_;
  widgets_->refreshWidgets();
  const double width = bounds_.width();
  const double height = bounds_.height();
  // With the multiplier at 0 and a width of 32.5, the font size is 32.5 / 1.2 ≈ 27.08.
  const double fontSize = width / (1.2 - widgets_->fontSizeMultiplier);
  indicatorText_.fontSize = fontSize;
  // For height 60, moveUp 0 and size 27.08: (60 − 27.08) × 0.5 − 27.08 / 7 ≈ 12.59, leaving a
  // frame about 34.82 high.
  const double inset = widgets_->moveUp * height + ((height - fontSize) * 0.5 - fontSize / 7.0);
  indicatorText_.frame = QRectF(0.0, inset, width, height - 2.0 * inset);
  laidOut_ = true;
  // Most refreshes change nothing; only a change is drawn.
  if (!(top == widgets_->topWidgetText && bottom == widgets_->bottomWidgetText && letter == indicatorText_)) {
    update();
  }
}

void IndicatorImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QPainterPath badge;
  badge.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
  painter.fillPath(badge, backgroundColor_);
  // An empty size would divide by zero in the scale below, so only the fill is drawn.
  if (bounds_.isEmpty()) {
    return;
  }
  painter.setClipPath(badge);
  // Layers are laid out for the badge's size in points; the widget's whole pixels may differ a little.
  painter.scale(width() / bounds_.width(), height() / bounds_.height());
  widgets_->topWidgetText.draw(painter, bounds_.height());
  widgets_->bottomWidgetText.draw(painter, bounds_.height());
  indicatorText_.draw(painter, bounds_.height());
}

void IndicatorImageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!laidOut_) {
    refreshWidgets();
  }
}

void IndicatorImageView::mousePressEvent(QMouseEvent* event) {
  // Cleared first, so a press with another button leaves no old offset behind.
  dragOffset_.reset();
  if (event->button() != Qt::LeftButton) {
    return;
  }
  // An X11 window manager is asked even for a window that bypasses it, and leaves it where it is.
  const bool bypassed =
      window()->windowFlags().testFlag(Qt::X11BypassWindowManagerHint) && QGuiApplication::platformName() == "xcb";
  QWindow* handle = window()->windowHandle();
  if (bypassed || handle == nullptr || !handle->startSystemMove()) {
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
  }
}

void IndicatorImageView::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_ && (event->buttons() & Qt::LeftButton) != 0) {
    // Keeps the pointer at the same spot on the window as it was when pressed.
    window()->move(event->globalPosition().toPoint() - *dragOffset_);
  }
}

void IndicatorImageView::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

} // namespace grellan
