// Private connections to the session and system message buses, for the few
// short calls the layer makes at show, hide and timeout moments. Nothing here
// waits longer than a bus's short time to answer; a bus that lets it pass
// counts as absent from then on.
#pragma once

#include <dbus/dbus.h>

#include <memory>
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

// How a call through a bus ended.
enum class BusAnswer {
    Replied,   // the method returned; the reply is in `message`
    NoBus,     // nothing reached a bus: none there, lost, or left alone earlier
    NoService, // the bus says nothing owns the name (nor is it started: we never ask for that)
    Refused,   // the service (or the bus's policy) answered with an error, named in `errorName`
    NoAnswer,  // the deadline passed: said on stderr, and the bus is left alone from now on
};

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};

struct BusReply {
    BusAnswer answer = BusAnswer::NoBus;
    std::unique_ptr<DBusMessage, MessageUnref> message; // only when Replied
    std::string errorName, errorMessage;                // only when Refused
    // What was asked where, for the line that says why it did not work.
    MessageBus bus = MessageBus::Session;
    std::string service, method;
};

// Sends `call` (taking it over) through the bus's connection and waits the
// short while for the reply.
BusReply callBus(MessageBus bus, DBusMessage* call);
// One line on stderr for a refusal the caller gives up on, once per service,
// method and error for the run; nothing for the other answers, which are
// either said already (NoAnswer) or no fault (no bus, no such service).
void sayWhyNot(const BusReply& reply);
// Sends `message` (taking it over) and writes it out without waiting for a reply.
void sendWithoutReply(MessageBus bus, DBusMessage* message);
void closeBusConnections();

} // namespace layer
