// Private connections to the session and system message buses, for the few
// short calls the layer makes at show, hide and timeout moments.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace layer {

enum class MessageBus { Session, System };

// The connection, made on first use and again after it was lost; nullptr when
// the bus is not there. Never autolaunches a bus and never prints.
DBusConnection* busConnection(MessageBus bus);
// The connection made before, if it still stands; never connects anew.
DBusConnection* existingBusConnection(MessageBus bus);
// Counts the connections made to the bus: what was held through an earlier
// one went with it.
unsigned busConnectionNumber(MessageBus bus);
// Sends `call` (taking it over) and waits a short while for the reply; the
// reply, or nullptr on an error or timeout (whose name goes to `errorName`).
DBusMessage* callWithShortTimeout(DBusConnection* connection, DBusMessage* call,
                                  std::string* errorName = nullptr);
// Sends `message` (taking it over) and writes it out without waiting for a reply.
void sendWithoutReply(DBusConnection* connection, DBusMessage* message);
void closeBusConnections();

} // namespace layer
