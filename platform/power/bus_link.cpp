#include "power/bus_link.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace layer {

namespace {

// Long enough for a busy bus on a loaded machine, short enough not to stall frames.
const int callTimeoutMs = 500;

// The session and the system bus, by indexOf.
struct BusLinks {
    DBusConnection* connections[2] = {nullptr, nullptr};
    unsigned connectionNumbers[2] = {0, 0}; // connections made so far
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

std::string sessionBusAddress() {
    if (const char* address = environment("DBUS_SESSION_BUS_ADDRESS"))
        // Autolaunching would start a bus of our own and may print: not for us.
        return std::strstr(address, "autolaunch:") ? std::string() : std::string(address);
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
        return address;
    return unixPathAddress("/var/run/dbus/system_bus_socket");
}

void dropConnection(DBusConnection*& connection) {
    if (!connection)
        return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
}

// What came in besides replies (the bus's own signals) is of no interest.
void discardIncoming(DBusConnection* connection) {
    while (DBusMessage* message = dbus_connection_pop_message(connection))
        dbus_message_unref(message);
}

// Registers with the bus under the short timeout, where dbus_bus_register would
// wait for the library's long default.
bool sayHello(DBusConnection* connection) {
    DBusMessage* hello = dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    if (!hello)
        return false;
    DBusMessage* reply = callWithShortTimeout(connection, hello);
    if (!reply)
        return false;
    const char* name = nullptr;
    const bool named =
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
        dbus_bus_set_unique_name(connection, name);
    dbus_message_unref(reply);
    return named;
}

DBusConnection* connect(const std::string& address) {
    if (address.empty())
        return nullptr;
    // The library would otherwise ignore SIGPIPE for the whole process; it
    // writes to its sockets without raising the signal anyway.
    dbus_connection_set_change_sigpipe(FALSE);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!connection)
        return nullptr;
    // A bus that goes away must not end the program.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!sayHello(connection))
        dropConnection(connection);
    return connection;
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
    DBusConnection*& connection = links.connections[indexOf(bus)];
    if (!existingBusConnection(bus)) {
        connection = connect(bus == MessageBus::Session ? sessionBusAddress() : systemBusAddress());
        if (connection)
            ++links.connectionNumbers[indexOf(bus)];
    }
    return connection;
}

unsigned busConnectionNumber(MessageBus bus) {
    return links.connectionNumbers[indexOf(bus)];
}

DBusMessage* callWithShortTimeout(DBusConnection* connection, DBusMessage* call,
                                  std::string* errorName) {
    if (errorName)
        errorName->clear();
    if (!connection || !call) {
        if (call)
            dbus_message_unref(call);
        return nullptr;
    }
    // Only services already running: starting one could take long.
    dbus_message_set_auto_start(call, FALSE);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, call, callTimeoutMs, &error);
    dbus_message_unref(call);
    if (!reply && errorName && error.name)
        *errorName = error.name;
    dbus_error_free(&error);
    discardIncoming(connection);
    return reply;
}

void sendWithoutReply(DBusConnection* connection, DBusMessage* message) {
    if (!message)
        return;
    if (connection && dbus_connection_get_is_connected(connection)) {
        dbus_message_set_no_reply(message, TRUE);
        dbus_message_set_auto_start(message, FALSE);
        dbus_connection_send(connection, message, nullptr);
        dbus_connection_flush(connection);
    }
    dbus_message_unref(message);
}

void closeBusConnections() {
    for (DBusConnection*& connection : links.connections)
        dropConnection(connection);
}

} // namespace layer
