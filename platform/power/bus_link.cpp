#include "power/bus_link.h"

#include "power/bus_open.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Says so once, with what went wrong, and leaves the bus alone for the rest
// of the run.
void leaveAlone(MessageBus bus, const std::string& what) {
    const int index = indexOf(bus);
    std::fprintf(stderr, "intro: the %s bus at %s %s; going on without it\n",
                 bus == MessageBus::Session ? "session" : "system", links.addresses[index].c_str(),
                 what.c_str());
    links.unanswering[index] = true;
}

void giveUpOn(MessageBus bus, DBusConnection*& connection) {
    leaveAlone(bus, "did not answer within " + std::to_string(answerTime.count()) + " ms");
    dropConnection(connection);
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
        leaveAlone(bus, "was not tried: no thread could be started to connect to it");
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

DBusMessage* callBus(MessageBus bus, DBusMessage* call, std::string* errorName) {
    if (errorName)
        errorName->clear();
    DBusConnection*& connection = links.connections[indexOf(bus)];
    if (!connection || !call) {
        if (call)
            dbus_message_unref(call);
        return nullptr;
    }
    Outcome outcome = Outcome::Failed;
    DBusMessage* reply = callUntil(connection, call, answerDeadline(), &outcome);
    if (outcome == Outcome::TooLate)
        giveUpOn(bus, connection);
    if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
        if (errorName && dbus_message_get_error_name(reply))
            *errorName = dbus_message_get_error_name(reply);
        dbus_message_unref(reply);
        reply = nullptr;
    }
    return reply;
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
