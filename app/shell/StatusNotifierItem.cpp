#include "shell/StatusNotifierItem.hpp"

#include "shell/BusPeerLeaving.hpp"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>
#include <QMenu>
#include <QtEndian>

#include <atomic>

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
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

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
  // A panel shows the exported menu for a plain click too, rather than calling Activate.
  bool itemIsMenu() const { return true; }
  QDBusObjectPath menu() const { return QDBusObjectPath(StatusNotifierItem::menuPath); }

public slots:
  void Activate(int x, int y) { item_->activate(QPoint(x, y)); }
  void ContextMenu(int x, int y) { item_->contextMenu(QPoint(x, y)); }
  void SecondaryActivate(int, int) {}
  void Scroll(int, const QString&) {}

private:
  StatusNotifierItem* item_;
  QString title_;
  StatusNotifierPixmaps pixmaps_;
};

namespace {

QString nextServiceName() {
  static std::atomic<int> items = 0;
  return QString("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++items);
}

QDBusMessage busDaemonCall(const QString& method, const QVariantList& arguments) {
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
  call.setArguments(arguments);
  return call;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QIcon& icon, const QString& title, AppMenu& menu)
    : menu_(menu),
      serviceName_(nextServiceName()),
      watcher_(watcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange),
      panelsLeaving_({}, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForUnregistration) {
  exportedMenuWait_.setSingleShot(true);
  exportedMenuWait_.setInterval(exportedMenuWait);
  connect(&exportedMenuWait_, &QTimer::timeout, this, [this] {
    clickOnlyPanels_.insert(waitingPanel_);
    contextMenu(waitingPosition_);
  });
  connect(&panelsLeaving_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& panel) {
    panelsLeaving_.removeWatchedService(panel);
    clickOnlyPanels_.remove(panel);
    // Gone after its click: no one is left to show a menu to.
    if (panel == waitingPanel_) {
      exportedMenuWait_.stop();
      waitingPanel_.clear();
    }
  });
  qDBusRegisterMetaType<StatusNotifierPixmap>();
  qDBusRegisterMetaType<StatusNotifierPixmaps>();
  qDBusRegisterMetaType<StatusNotifierToolTip>();
  new StatusNotifierItemAdaptor(this, icon, title);
  menuExporter_ = std::make_unique<DBusMenuExporter>(menu, QDBusConnection::sessionBus(), menuPath);
  connect(menuExporter_.get(), &DBusMenuExporter::panelShowing, this, &StatusNotifierItem::exportedMenuShowing);
  connect(menuExporter_.get(), &DBusMenuExporter::calledBy, this, &StatusNotifierItem::panelReadsMenu);
  connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            if (newOwner.isEmpty()) {
              ++offers_;
              setHeldByWatcher(false);
            } else if (nameOwned_) {
              offerToWatcher();
            }
          });
  publish();
}

StatusNotifierItem::~StatusNotifierItem() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Panels drop an item whose name leaves the bus. Sent after the request, so the bus hands the name back
  // also when it grants it only now.
  if (nameRequested_) {
    bus.asyncCall(busDaemonCall("ReleaseName", {serviceName_}));
  }
  if (objectRegistered_) {
    bus.unregisterObject(objectPath);
  }
}

void StatusNotifierItem::publish() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  objectRegistered_ = bus.registerObject(objectPath, this);
  if (!objectRegistered_ || !menuExporter_->registered()) {
    // Told once the owner has heard the item is made, as an answer from the bus would be.
    QMetaObject::invokeMethod(
        this, [this] { setHeldByWatcher(false); }, Qt::QueuedConnection);
    return;
  }
  // Asked without waiting: the main thread never waits on the bus. Not queued behind another owner: the
  // name carries this process's id and a count of its own.
  constexpr uint doNotQueue = 4;
  constexpr uint primaryOwner = 1;
  nameRequested_ = true;
  auto* answer =
      new QDBusPendingCallWatcher(bus.asyncCall(busDaemonCall("RequestName", {serviceName_, doNotQueue})), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<uint> reply = *finished;
    nameOwned_ = !reply.isError() && reply.value() == primaryOwner;
    if (nameOwned_) {
      offerToWatcher();
    } else {
      setHeldByWatcher(false);
    }
  });
}

void StatusNotifierItem::activate(const QPoint& position) {
  const QString panel = calledFromDBus() ? message().service() : QString();
  if (panel.isEmpty() || clickOnlyPanels_.contains(panel) || menu_.clickClosesIt()) {
    contextMenu(position);
    return;
  }
  // A panel that can show the exported menu shows it when Activate fails; grellan's own would be a second
  // menu, which that panel cannot close.
  stopWaiting();
  watchLeaving(panelsLeaving_, panel);
  sendErrorReply(QDBusError::NotSupported, "The item is a menu: show the exported menu");
  waitingPanel_ = panel;
  waitingPosition_ = position;
  exportedMenuWait_.start();
}

void StatusNotifierItem::stopWaiting() {
  exportedMenuWait_.stop();
  if (!waitingPanel_.isEmpty() && !clickOnlyPanels_.contains(waitingPanel_)) {
    panelsLeaving_.removeWatchedService(waitingPanel_);
  }
  waitingPanel_.clear();
}

void StatusNotifierItem::contextMenu(const QPoint& position) {
  stopWaiting();
  // A panel that shows the exported menu needs no other.
  if (!menuExporter_->shownByPanel()) {
    emit menuRequested(position);
  }
}

void StatusNotifierItem::panelReadsMenu(const QString& panel) {
  if (clickOnlyPanels_.remove(panel)) {
    panelsLeaving_.removeWatchedService(panel);
  }
  if (panel == waitingPanel_) {
    stopWaiting();
  }
}

void StatusNotifierItem::offerToWatcher() {
  const quint64 offer = ++offers_;
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The watcher takes the item under its own name, at the path the protocol names.
  const QDBusPendingCall call =
      bus.asyncCall(QDBusMessage::createMethodCall(watcherService, "/StatusNotifierWatcher", watcherService,
                                                   "RegisterStatusNotifierItem")
                    << serviceName_);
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
