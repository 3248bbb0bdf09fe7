// Private connections to the session and system message buses, for the few
// short calls the layer makes at show, hide and timeout moments. Nothing here
// waits longer than a bus's short time to answer; a bus that lets it pass
// counts as absent from then on.
#pragma once

#include <dbus/dbus.h>

#include <string>

namespace layer {

enum class MessageBus { Session, System };

// The connection, made on first use and again after it was lost; nullptr when
// the bus is not there or did not answer in time. Never autolaunches a bus;
// prints one line when it finds a bus not answering, nothing otherwise.
DBusConnection* busConnection(MessageBus bus);
// The connection made before, if it still stands; never connects anew.
DBusConnection* existingBusConnection(MessageBus bus);
// Counts the connections made to the bus: what was held through an earlier
// one went with it.
unsigned busConnectionNumber(MessageBus bus);
// Sends `call` (taking it over) through the bus's connection and waits the
// short while for the reply; the reply, or nullptr on an error (whose name goes
// to `errorName`), a lost connection or no answer in time.
DBusMessage* callBus(MessageBus bus, DBusMessage* call, std::string* errorName = nullptr);
// Sends `message` (taking it over) and writes it out without waiting for a reply.
void sendWithoutReply(MessageBus bus, DBusMessage* message);
void closeBusConnections();

} // namespace layer
