/*
 * Builds an AT-SPI text change signal by hand and sends it over the D-Bus connection that Qt's
 * accessibility bridge has opened, found by its name. The signal's last argument is a structure of
 * our own, so its stream operators and its registration with QtDBus must be in place before the
 * first message is put together.
 */
#include "gui/qt/TextChangeSignal.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <algorithm>
#include <limits>

namespace vindrel {

namespace {

// The name under which Qt's bridge opens its connection to the accessibility bus.
constexpr char kBridgeConnection[] = "a11y";
constexpr char kObjectPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

// An object on the bus: the application's bus name and the object's path, as AT-SPI events
// name the application they come from.
struct ObjectReference {
  QString service;
  QDBusObjectPath path;
};

// Written as the D-Bus structure (so), a string and an object path; the reading operator takes the
// fields in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
  argument.beginStructure();
  argument << reference.service << reference.path;
  argument.endStructure();
  return argument;
}

// qDBusRegisterMetaType needs this direction as well as the writing one.
const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
  argument.beginStructure();
  argument >> reference.service >> reference.path;
  argument.endStructure();
  return argument;
}

// The signal carries 32-bit numbers: where long is wider, 3000000000 goes out as 2147483647, and a
// negative value as 0.
int Int(long value) {
  return int(std::clamp<long>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

}  // namespace vindrel

// The macro specialises a Qt template, so it must stand at global scope and ahead of the first
// QVariant::fromValue of the type; hence the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(vindrel::ObjectReference)

namespace vindrel {

bool SignalTextChange(QAccessibleInterface* object, TextChange change, long offset, long length) {
  // This constructor opens nothing: it attaches to an existing connection of that name, and is
  // unconnected if there is none.
  QDBusConnection connection(QString::fromLatin1(kBridgeConnection));
  if (object == nullptr || !connection.isConnected()) return false;
  static const bool registered = [] {
    qDBusRegisterMetaType<ObjectReference>();
    return true;
  }();
  (void)registered;
  const QString path =
      QString::fromLatin1(kObjectPathPrefix) + QString::number(QAccessible::uniqueId(object));
  QDBusMessage message = QDBusMessage::createSignal(
      path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("TextChanged"));
  const ObjectReference application{connection.baseService(),
                                    QDBusObjectPath(QString::fromLatin1(kRootPath))};
  // The order and types make up the signature siiv(so): kind, offset, length, the variant where
  // the text would go, and the application.
  message << QString::fromLatin1(change == TextChange::kInserted ? "insert" : "delete")
          << Int(offset) << Int(length) << QVariant::fromValue(QDBusVariant(QString()))
          << QVariant::fromValue(application);
  // True means the message was queued, not that anyone received it.
  return connection.send(message);
}

}  // namespace vindrel
