#include "shell/StatusNotifierItem.hpp"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QtEndian>

namespace grellan {

// A picture as the protocol carries it: width, height and ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
  int width = 0;
  int height = 0;
  QByteArray pixels;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// Icon name, pictures, title and text.
struct StatusNotifierToolTip {
  QString iconName;
  StatusNotifierPixmaps pixmaps;
  QString title;
  QString text;
};

} // namespace grellan

Q_DECLARE_METATYPE(grellan::StatusNotifierPixmap)
Q_DECLARE_METATYPE(grellan::StatusNotifierToolTip)

namespace grellan {

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
  argument.beginStructure();
  argument << pixmap.width << pixmap.height << pixmap.pixels;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
  argument.beginStructure();
  argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
  argument.beginStructure();
  argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
  argument.endStructure();
  return argument;
}

namespace {

// Panels draw the item at 16 to 24 pixels, at twice that on scaled screens.
StatusNotifierPixmaps pixmapsOf(const QIcon& icon) {
  StatusNotifierPixmaps pixmaps;
  for (const int size : {16, 22, 24, 32, 48}) {
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
      continue;
    }
    StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
    pixmap.pixels.resize(static_cast<qsizetype>(image.sizeInBytes()));
    auto* target = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int row = 0; row < image.height(); ++row) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(row));
      for (int column = 0; column < image.width(); ++column) {
        *target++ = qToBigEndian(line[column]);
      }
    }
    pixmaps.append(pixmap);
  }
  return pixmaps;
}

} // namespace

// The item's interface as panels read it.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ title)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconName READ emptyName)
  Q_PROPERTY(grellan::StatusNotifierPixmaps IconPixmap READ pixmaps)
  Q_PROPERTY(QString OverlayIconName READ emptyName)
  Q_PROPERTY(QString AttentionIconName READ emptyName)
  Q_PROPERTY(grellan::StatusNotifierToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)

public:
  StatusNotifierItemAdaptor(StatusNotifierItem* item, const QIcon& icon, QString title)
      : QDBusAbstractAdaptor(item), item_(item), title_(std::move(title)), pixmaps_(pixmapsOf(icon)) {}

  QString category() const { return "ApplicationStatus"; }
  QString title() const { return title_; }
  QString status() const { return "Active"; }
  int windowId() const { return 0; }
  QString emptyName() const { return {}; }
  StatusNotifierPixmaps pixmaps() const { return pixmaps_; }
  StatusNotifierToolTip toolTip() const { return {{}, {}, title_, {}}; }
  // A plain click comes as Activate, with its position.
  bool itemIsMenu() const { return false; }

public slots:
  void Activate(int x, int y) { emit item_->menuRequested(QPoint(x, y)); }
  void ContextMenu(int x, int y) { emit item_->menuRequested(QPoint(x, y)); }
  void SecondaryActivate(int, int) {}
  void Scroll(int, const QString&) {}

private:
  StatusNotifierItem* item_;
  QString title_;
  StatusNotifierPixmaps pixmaps_;
};

StatusNotifierItem::StatusNotifierItem(const QIcon& icon, const QString& title)
    : watcher_(watcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange) {
  qDBusRegisterMetaType<StatusNotifierPixmap>();
  qDBusRegisterMetaType<StatusNotifierPixmaps>();
  qDBusRegisterMetaType<StatusNotifierToolTip>();
  new StatusNotifierItemAdaptor(this, icon, title);
  objectRegistered_ = QDBusConnection::sessionBus().registerObject(objectPath, this);
  connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            if (newOwner.isEmpty()) {
              ++offers_;
              setHeldByWatcher(false);
            } else {
              offerToWatcher();
            }
          });
  offerToWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
  // Unregistering takes the item off every panel.
  if (objectRegistered_) {
    QDBusConnection::sessionBus().unregisterObject(objectPath);
  }
}

void StatusNotifierItem::offerToWatcher() {
  const quint64 offer = ++offers_;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The watcher takes the item under the connection's own name, at the path the protocol names; an item
  // that is not on the bus is offered to none.
  const QDBusPendingCall call =
      objectRegistered_ ? bus.asyncCall(QDBusMessage::createMethodCall(watcherService, "/StatusNotifierWatcher",
                                                                       watcherService, "RegisterStatusNotifierItem")
                                        << bus.baseService())
                        : QDBusPendingCall::fromError(QDBusError(QDBusError::Failed, "the item is not on the bus"));
  auto* answer = new QDBusPendingCallWatcher(call, this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this, offer](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    if (offer == offers_) {
      setHeldByWatcher(!finished->isError());
    }
  });
}

void StatusNotifierItem::setHeldByWatcher(bool held) {
  heldByWatcher_ = held;
  emit heldByWatcherAnswered(held);
}

} // namespace grellan

#include "StatusNotifierItem.moc"
