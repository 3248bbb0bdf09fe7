#include "power/bus_link.h"

#include "power/bus_open.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace layer {

namespace {

using Clock = std::chrono::steady_clock;

// What a bus is given to answer: a new connection to be taken, authenticated and
// registered, then each call and each message to be written out. Long enough
// for a busy bus on a loaded machine; a bus that lets it pass counts as absent
// from then on, so a hung one costs the presentation this once.
const std::chrono::milliseconds answerTime(500);

Clock::time_point answerDeadline() {
    return Clock::now() + answerTime;
}

// The session and the system bus, by indexOf.
struct BusLinks {
    DBusConnection* connections[2] = {nullptr, nullptr};
    unsigned connectionNumbers[2] = {0, 0}; // connections made so far
    std::string addresses[2];               // where the last connection went
    bool unanswering[2] = {false, false};   // let its deadline pass once: left alone
    std::vector<std::string> refusalsSaid;  // service, method and error of each said
};

BusLinks links;

int indexOf(MessageBus bus) {
    return bus == MessageBus::Session ? 0 : 1;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string unixPathAddress(const std::string& path) {
    char* escaped = dbus_address_escape_value(path.c_str());
    if (!escaped)
        return std::string();
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// Autolaunching would start a bus of our own, which outlives the program, and
// may print: not for us, whichever bus the address is given for.
std::string unlessAutolaunching(const char* address) {
    return std::strstr(address, "autolaunch:") ? std::string() : std::string(address);
}

std::string sessionBusAddress() {
    if (const char* address = environment("DBUS_SESSION_BUS_ADDRESS"))
        return unlessAutolaunching(address);
    if (const char* runtime = environment("XDG_RUNTIME_DIR")) {
        const std::string path = std::string(runtime) + "/bus";
        struct stat status;
        if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            return unixPathAddress(path);
    }
    return std::string();
}

std::string systemBusAddress() {
    if (const char* address = environment("DBUS_SYSTEM_BUS_ADDRESS"))
        return unlessAutolaunching(address);
    return unixPathAddress("/var/run/dbus/system_bus_socket");
}

void dropConnection(DBusConnection*& connection) {
    if (!connection)
        return;
    // A private connection closes its socket without writing anything out.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
}

const char* busName(MessageBus bus) {
    return bus == MessageBus::Session ? "session" : "system";
}

const char* textOr(const char* text, const char* otherwise) {
    return text ? text : otherwise;
}

// What a bus or a service says goes on one line of ours, and a short one.
std::string oneLine(std::string text) {
    const std::size_t longest = 400;
    if (text.size() > longest)
        text = text.substr(0, longest) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// Says so once, with what went wrong, and leaves the bus alone for the rest
// of the run.
void leaveAlone(MessageBus bus, const std::string& what) {
    std::fprintf(stderr, "intro: %s\n", oneLine(what).c_str());
    links.unanswering[indexOf(bus)] = true;
}

std::string theBus(MessageBus bus) {
    return std::string("the ") + busName(bus) + " bus at " + links.addresses[indexOf(bus)];
}

std::string withinAnswerTime() {
    return " within " + std::to_string(answerTime.count()) + " ms";
}

// The bus itself did not answer: connecting, or taking what we wrote.
void giveUpOn(MessageBus bus, DBusConnection*& connection) {
    leaveAlone(bus, theBus(bus) + " did not answer" + withinAnswerTime() + "; going on without it");
    dropConnection(connection);
}

// The bus took the call, and no reply came from the service (or the bus).
void giveUpOnCall(MessageBus bus, DBusConnection*& connection, const BusReply& call) {
    leaveAlone(bus, call.service + " on " + theBus(bus) + " did not answer " + call.method +
                        withinAnswerTime() + "; going on without the bus");
    dropConnection(connection);
}

// The bus's own word that nothing owns the name; the same error from the
// service itself (one that forwards the call) is its refusal.
bool saysNoOwner(DBusMessage* error) {
    const char* sender = dbus_message_get_sender(error);
    return sender && std::strcmp(sender, DBUS_SERVICE_DBUS) == 0 &&
           (dbus_message_is_error(error, DBUS_ERROR_SERVICE_UNKNOWN) ||
            dbus_message_is_error(error, DBUS_ERROR_NAME_HAS_NO_OWNER));
}

// How a bounded exchange with a bus ended.
enum class Outcome { Done, Failed, TooLate };

// One round of reading and writing, waiting until `deadline` at the latest.
// Every wait for a bus goes through here: the library's blocking helpers wait
// for a new connection's authentication without a bound, and a flush for ever.
Outcome exchange(DBusConnection* connection, Clock::time_point deadline) {
    if (!dbus_connection_get_is_connected(connection))
        return Outcome::Failed;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return Outcome::TooLate;
    dbus_connection_read_write(connection, static_cast<int>(left.count()));
    return Outcome::Done;
}

// The library authenticates a new connection as it reads and writes.
Outcome authenticate(DBusConnection* connection, Clock::time_point deadline) {
    while (!dbus_connection_get_is_authenticated(connection)) {
        const Outcome outcome = exchange(connection, deadline);
        if (outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

// The reply to the message sent as `serial` (an error reply too); nullptr with
// `outcome` saying why not. What comes in besides (the bus's own signals) is
// of no interest.
DBusMessage* awaitReply(DBusConnection* connection, dbus_uint32_t serial,
                        Clock::time_point deadline, Outcome* outcome) {
    while (true) {
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            const int type = dbus_message_get_type(message);
            if (dbus_message_get_reply_serial(message) == serial &&
                (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)) {
                *outcome = Outcome::Done;
                return message;
            }
            dbus_message_unref(message);
        }
        *outcome = exchange(connection, deadline);
        if (*outcome != Outcome::Done)
            return nullptr;
    }
}

// Sends `call` (taking it over) and waits for its reply until `deadline`.
DBusMessage* callUntil(DBusConnection* connection, DBusMessage* call, Clock::time_point deadline,
                       Outcome* outcome) {
    // Only services already running: starting one could take long.
    dbus_message_set_auto_start(call, FALSE);
    dbus_uint32_t serial = 0;
    const bool queued = dbus_connection_send(connection, call, &serial);
    dbus_message_unref(call);
    if (!queued) {
        *outcome = Outcome::Failed;
        return nullptr;
    }
    return awaitReply(connection, serial, deadline, outcome);
}

// Registers with the bus, which gives the connection its unique name.
Outcome sayHello(DBusConnection* connection, Clock::time_point deadline) {
    DBusMessage* hello = dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    if (!hello)
        return Outcome::Failed;
    Outcome outcome = Outcome::Failed;
    DBusMessage* reply = callUntil(connection, hello, deadline, &outcome);
    if (!reply)
        return outcome;
    const char* name = nullptr;
    const bool named =
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
        dbus_bus_set_unique_name(connection, name);
    dbus_message_unref(reply);
    return named ? Outcome::Done : Outcome::Failed;
}

// Connects, authenticates and registers within one deadline: a bus that does
// not take the connection costs no more than one that takes it and is silent.
DBusConnection* connect(MessageBus bus) {
    const int index = indexOf(bus);
    links.addresses[index] = bus == MessageBus::Session ? sessionBusAddress() : systemBusAddress();
    if (links.addresses[index].empty())
        return nullptr;
    // The library would otherwise ignore SIGPIPE for the whole process; it
    // writes to its sockets without raising the signal anyway.
    dbus_connection_set_change_sigpipe(FALSE);
    const Clock::time_point deadline = answerDeadline();
    OpenedBus opened = openBusUntil(links.addresses[index], deadline);
    DBusConnection* connection = opened.connection;
    Outcome outcome = Outcome::Failed;
    switch (opened.opening) {
    case BusOpening::Opened:
        outcome = authenticate(connection, deadline);
        if (outcome == Outcome::Done)
            outcome = sayHello(connection, deadline);
        break;
    case BusOpening::TooLate:
        outcome = Outcome::TooLate;
        break;
    case BusOpening::NoThread:
        leaveAlone(bus, theBus(bus) +
                            " was not tried: no thread could be started to connect to it; "
                            "going on without it");
        return nullptr;
    case BusOpening::Failed:
        return nullptr;
    }
    if (outcome == Outcome::Done)
        return connection;
    if (outcome == Outcome::TooLate)
        giveUpOn(bus, connection);
    else
        dropConnection(connection);
    return nullptr;
}

// What came in between calls (the bus's own signals) is of no interest.
void discardIncoming(DBusConnection* connection) {
    while (DBusMessage* message = dbus_connection_pop_message(connection))
        dbus_message_unref(message);
}

} // namespace

DBusConnection* existingBusConnection(MessageBus bus) {
    DBusConnection*& connection = links.connections[indexOf(bus)];
    // Nothing reads the connection between calls: a bus that went away is
    // noticed by reading what is there, without waiting.
    if (connection && !dbus_connection_read_write(connection, 0))
        dropConnection(connection);
    if (connection)
        discardIncoming(connection);
    return connection;
}

DBusConnection* busConnection(MessageBus bus) {
    const int index = indexOf(bus);
    if (existingBusConnection(bus) || links.unanswering[index])
        return links.connections[index];
    links.connections[index] = connect(bus);
    if (links.connections[index])
        ++links.connectionNumbers[index];
    return links.connections[index];
}

unsigned busConnectionNumber(MessageBus bus) {
    return links.connectionNumbers[indexOf(bus)];
}

BusReply callBus(MessageBus bus, DBusMessage* call) {
    BusReply reply;
    reply.bus = bus;
    if (!call)
        return reply;
    reply.service = textOr(dbus_message_get_destination(call), "");
    reply.method = textOr(dbus_message_get_member(call), "");
    DBusConnection*& connection = links.connections[indexOf(bus)];
    if (!connection) {
        dbus_message_unref(call);
        return reply;
    }
    Outcome outcome = Outcome::Failed;
    reply.message.reset(callUntil(connection, call, answerDeadline(), &outcome));
    if (outcome == Outcome::TooLate) {
        giveUpOnCall(bus, connection, reply);
        reply.answer = BusAnswer::NoAnswer;
        return reply;
    }
    if (!reply.message)
        return reply; // lost on the way, or not sent
    if (dbus_message_get_type(reply.message.get()) != DBUS_MESSAGE_TYPE_ERROR) {
        reply.answer = BusAnswer::Replied;
        return reply;
    }
    reply.errorName = textOr(dbus_message_get_error_name(reply.message.get()), "");
    const char* text = nullptr;
    if (dbus_message_get_args(reply.message.get(), nullptr, DBUS_TYPE_STRING, &text,
                              DBUS_TYPE_INVALID))
        reply.errorMessage = textOr(text, "");
    reply.answer = saysNoOwner(reply.message.get()) ? BusAnswer::NoService : BusAnswer::Refused;
    reply.message.reset();
    return reply;
}

void sayWhyNot(const BusReply& reply) {
    if (reply.answer != BusAnswer::Refused)
        return;
    const std::string which = reply.service + " " + reply.method + " " + reply.errorName;
    for (const std::string& said : links.refusalsSaid)
        if (said == which)
            return;
    links.refusalsSaid.push_back(which);
    std::string line = reply.service + " on " + theBus(reply.bus) + " refused " + reply.method +
                       " (" +
                       (reply.errorName.empty() ? "an error without a name" : reply.errorName);
    if (!reply.errorMessage.empty())
        line += ": " + reply.errorMessage;
    line += "); going on without it";
    std::fprintf(stderr, "intro: %s\n", oneLine(line).c_str());
}

void sendWithoutReply(MessageBus bus, DBusMessage* message) {
    if (!message)
        return;
    DBusConnection*& connection = links.connections[indexOf(bus)];
    if (connection && dbus_connection_get_is_connected(connection)) {
        dbus_message_set_no_reply(message, TRUE);
        dbus_message_set_auto_start(message, FALSE);
        dbus_connection_send(connection, message, nullptr);
        const Clock::time_point deadline = answerDeadline();
        Outcome outcome = Outcome::Done;
        while (outcome == Outcome::Done && dbus_connection_has_messages_to_send(connection))
            outcome = exchange(connection, deadline);
        if (outcome == Outcome::TooLate)
            giveUpOn(bus, connection);
    }
    dbus_message_unref(message);
}

void closeBusConnections() {
    for (DBusConnection*& connection : links.connections)
        dropConnection(connection);
}

} // namespace layer
