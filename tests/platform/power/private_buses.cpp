/*
 * Starts private D-Bus daemons with mock services on them and reads back what those services
 * recorded. A bus has to answer before its service is started, and the service has to own its name
 * before it is queried. Each query opens a connection of its own, sends one message and unpacks
 * the reply into plain structs. A failed query yields false or an empty list.
 */
#include "private_buses.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include <fstream>

namespace power_testing {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const char python[] = "/usr/bin/python3"; // the distribution's, which has dbusmock

// The policy lets any client own any name and send to any destination, which the mock services
// need to claim the well-known names. EXTERNAL identifies a client by the credentials of its
// socket.
std::string configFor(const std::string& kind, const std::string& socketPath) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>" +
           kind +
           "</type>\n"
           "  <listen>unix:path=" +
           socketPath +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Returns a registered connection, or nullptr when the bus can't be reached or refuses. It is
// private because libdbus allows only private connections to be closed by their user, and a shared
// one could outlive a restarted bus.
DBusConnection* connectTo(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection) {
        // Losing the bus must not end the test process.
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        // Registering sends the Hello that a bus demands before it accepts other messages.
        if (!dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    dbus_error_free(&error);
    return connection;
}

void disconnect(DBusConnection* connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// One call and its reply (nullptr on an error), on a connection of its own.
DBusMessage* call(const std::string& address, DBusMessage* message) {
    DBusConnection* connection = connectTo(address);
    if (!connection) {
        // The message is released on this path as well, so callers hand it over for good whatever
        // the outcome.
        dbus_message_unref(message);
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    // Blocks for at most 5000 ms. A timeout and an error reply both come back as nullptr.
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, message, 5000, &error);
    dbus_error_free(&error);
    dbus_message_unref(message);
    disconnect(connection);
    return reply;
}

// Reads a string and moves on. Another type gives an empty string but is still stepped over, so
// the fields after it stay in line. The result is a copy, since the text libdbus points to belongs
// to the message.
std::string stringAt(DBusMessageIter* it) {
    const char* s = "";
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_STRING)
        dbus_message_iter_get_basic(it, &s);
    dbus_message_iter_next(it);
    return s;
}

// Works like stringAt, with 0 for a field of another type.
unsigned unsignedAt(DBusMessageIter* it) {
    dbus_uint32_t v = 0;
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_UINT32)
        dbus_message_iter_get_basic(it, &v);
    dbus_message_iter_next(it);
    return v;
}

// Calls `visit` with an iterator into each struct of the reply's array.
template <typename Visit> void forEachStruct(DBusMessage* reply, Visit visit) {
    if (!reply)
        return;
    DBusMessageIter top, array;
    if (dbus_message_iter_init(reply, &top) &&
        dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY) {
        dbus_message_iter_recurse(&top, &array);
        while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
            // Each struct gets its own iterator, so a visitor may stop before the last field
            // without disturbing the walk through the array.
            DBusMessageIter fields;
            dbus_message_iter_recurse(&array, &fields);
            visit(&fields);
            dbus_message_iter_next(&array);
        }
    }
    // The reply is used up here, which lets callers pass the result of call() directly.
    dbus_message_unref(reply);
}

// Stops waiting as soon as the service exits instead of using up the 20 seconds. The wait also
// succeeds in that case, hence the second look at the process.
bool waitForName(const PrivateBus& bus, const char* name) {
    return waitUntil([&] { return !isRunning(bus.service) || nameHasOwner(bus.address, name); },
                     20s) &&
           isRunning(bus.service);
}

} // namespace

PrivateBus startPrivateBus(const std::string& socketPath, const std::string& kind,
                           const std::string& logDirectory) {
    PrivateBus bus;
    bus.socketPath = socketPath;
    unlink(socketPath.c_str()); // left behind by a bus that was killed
    const std::string config = logDirectory + "/" + kind + "-bus.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the daemon reads it.
    std::ofstream(config) << configFor(kind, socketPath);
    SpawnOptions options;
    options.stdoutPath = "/dev/null";
    options.stderrPath = logDirectory + "/" + kind + "-bus.log";
    // With --nofork the spawned process is the daemon itself, so stopping that process stops the
    // bus.
    bus.daemon = spawnProcess({"dbus-daemon", "--nofork", "--config-file=" + config}, options);
    const std::string address = "unix:path=" + socketPath;
    // The bus owns the name org.freedesktop.DBus itself, so a positive answer shows that it takes
    // connections. If the daemon exits or stays silent, the address remains empty.
    if (waitUntil(
            [&] { return !isRunning(bus.daemon) || nameHasOwner(address, "org.freedesktop.DBus"); },
            20s) &&
        isRunning(bus.daemon))
        bus.address = address;
    return bus;
}

bool startScreenSaverService(PrivateBus& session, const std::string& logDirectory) {
    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + session.address};
    options.stdoutPath = logDirectory + "/screensaver-service.log";
    options.stderrPath = options.stdoutPath;
    // Stored before the wait, so a service that never gets its name can still be stopped through
    // the bus.
    session.service =
        spawnProcess({python, "-m", "dbusmock", "--template", SCREENSAVER_MOCK_TEMPLATE}, options);
    return waitForName(session, "org.freedesktop.ScreenSaver");
}

bool startLogindService(PrivateBus& system, const std::string& logDirectory) {
    SpawnOptions options;
    options.environment = {"DBUS_SYSTEM_BUS_ADDRESS=" + system.address};
    options.stdoutPath = logDirectory + "/logind-service.log";
    options.stderrPath = options.stdoutPath;
    // With --system the mock connects to the system bus, which the variable above points at the
    // private one.
    system.service =
        spawnProcess({python, "-m", "dbusmock", "--system", "--template", "logind"}, options);
    return waitForName(system, "org.freedesktop.login1");
}

void stopService(PrivateBus& bus) {
    stopProcess(bus.service);
}

// The service goes before the bus it is connected to. The socket file is removed last, in case the
// daemon left it behind.
void stopPrivateBus(PrivateBus& bus) {
    stopService(bus);
    stopProcess(bus.daemon);
    unlink(bus.socketPath.c_str());
}

bool nameHasOwner(const std::string& address, const char* name) {
    DBusMessage* message = dbus_message_new_method_call(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    // libdbus takes the address of the pointer for a string argument, not the pointer itself.
    dbus_message_append_args(message, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = call(address, message);
    if (!reply)
        return false;
    dbus_bool_t owned = FALSE;
    // If the reply has another type, owned keeps its FALSE.
    dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    return owned;
}

std::vector<SessionInhibitionSeen> sessionInhibitions(const std::string& address) {
    std::vector<SessionInhibitionSeen> seen;
    DBusMessage* message =
        dbus_message_new_method_call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                     "org.freedesktop.DBus.Mock", "ListInhibitions");
    // The reads have to follow the order of the fields in the reply: cookie, application, reason.
    forEachStruct(call(address, message), [&](DBusMessageIter* fields) {
        SessionInhibitionSeen s;
        s.cookie = unsignedAt(fields);
        s.application = stringAt(fields);
        s.reason = stringAt(fields);
        seen.push_back(s);
    });
    return seen;
}

std::vector<SleepInhibitorSeen> logindInhibitors(const std::string& address) {
    std::vector<SleepInhibitorSeen> seen;
    DBusMessage* message =
        dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "ListInhibitors");
    // In logind's reply a user and a process number follow the mode; they are left unread.
    forEachStruct(call(address, message), [&](DBusMessageIter* fields) {
        SleepInhibitorSeen s;
        s.what = stringAt(fields);
        s.who = stringAt(fields);
        s.why = stringAt(fields);
        s.mode = stringAt(fields);
        seen.push_back(s);
    });
    return seen;
}

std::vector<CallSeen> callsTo(const std::string& address, const char* service, const char* path) {
    std::vector<CallSeen> seen;
    DBusMessage* message =
        dbus_message_new_method_call(service, path, "org.freedesktop.DBus.Mock", "GetCalls");
    // Each entry: (timestamp, method name, arguments as variants).
    forEachStruct(call(address, message), [&](DBusMessageIter* fields) {
        CallSeen c;
        // Steps over the timestamp, so that the next read finds the method name.
        dbus_message_iter_next(fields);
        c.method = stringAt(fields);
        if (dbus_message_iter_get_arg_type(fields) == DBUS_TYPE_ARRAY) {
            DBusMessageIter arguments;
            dbus_message_iter_recurse(fields, &arguments);
            // Only unsigned arguments are kept, in their order. UnInhibit with cookie 7 gives {7},
            // while a call with two strings leaves numbers empty.
            while (dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_VARIANT) {
                DBusMessageIter value;
                dbus_message_iter_recurse(&arguments, &value);
                if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32)
                    c.numbers.push_back(unsignedAt(&value));
                // unsignedAt moved only the iterator inside the variant, so the one over the
                // arguments has to be moved here.
                dbus_message_iter_next(&arguments);
            }
        }
        seen.push_back(c);
    });
    return seen;
}

} // namespace power_testing
