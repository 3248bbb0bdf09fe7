#include "test_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

namespace power_testing {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Everything allowed, for anyone: the tests' own processes are all that use it.
std::string configFor(const TestBus& bus) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>" +
           bus.kind +
           "</type>\n"
           "  <listen>unix:path=" +
           bus.socketPath +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" +
           servicesDirectory(bus) +
           "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

DBusConnection* connectTo(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection) {
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
        if (!dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    dbus_error_free(&error);
    return connection;
}

DBusMessage* busMethod(const char* method) {
    return dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                        method);
}

std::vector<BusService>::iterator find(TestBus& bus, const std::string& name) {
    return std::find_if(bus.services.begin(), bus.services.end(),
                        [&](const BusService& service) { return service.name == name; });
}

} // namespace

std::string servicesDirectory(const TestBus& bus) {
    return bus.directory + "/" + bus.kind + "-services";
}

TestBus startTestBus(const std::string& socketPath, const std::string& kind,
                     const std::string& directory) {
    TestBus bus;
    bus.kind = kind;
    bus.directory = directory;
    bus.socketPath = socketPath;
    unlink(socketPath.c_str()); // left behind by a bus that was killed
    mkdir(servicesDirectory(bus).c_str(), 0700);
    const std::string config = directory + "/" + kind + "-bus.conf";
    std::ofstream(config) << configFor(bus);
    SpawnOptions options;
    options.stdoutPath = "/dev/null";
    options.stderrPath = directory + "/" + kind + "-bus.log";
    bus.daemon = spawnProcess({"dbus-daemon", "--nofork", "--config-file=" + config}, options);
    const std::string address = "unix:path=" + socketPath;
    if (waitUntil(
            [&] { return !isRunning(bus.daemon) || nameHasOwner(address, DBUS_SERVICE_DBUS); },
            20s) &&
        isRunning(bus.daemon))
        bus.address = address;
    return bus;
}

void stopTestBus(TestBus& bus) {
    stopServices(bus);
    stopProcess(bus.daemon);
    unlink(bus.socketPath.c_str());
}

bool startService(TestBus& bus, const std::string& name, const std::vector<std::string>& argv) {
    SpawnOptions options;
    options.environment = {
        (bus.kind == "system" ? "DBUS_SYSTEM_BUS_ADDRESS=" : "DBUS_SESSION_BUS_ADDRESS=") +
        bus.address};
    options.stdoutPath = serviceLog(bus, name);
    options.stderrPath = options.stdoutPath;
    stopService(bus, name);
    bus.services.push_back({name, spawnProcess(argv, options)});
    const ChildProcess& process = bus.services.back().process;
    return waitUntil([&] { return !isRunning(process) || nameHasOwner(bus.address, name); }, 20s) &&
           isRunning(process);
}

std::string serviceLog(const TestBus& bus, const std::string& name) {
    return bus.directory + "/" + name + ".log";
}

bool serviceRunning(const TestBus& bus, const std::string& name) {
    for (const BusService& service : bus.services)
        if (service.name == name)
            return isRunning(service.process);
    return false;
}

bool anyServiceRunning(const TestBus& bus) {
    for (const BusService& service : bus.services)
        if (isRunning(service.process))
            return true;
    return false;
}

void suspendService(TestBus& bus, const std::string& name) {
    const auto service = find(bus, name);
    if (service != bus.services.end())
        killProcess(service->process, SIGSTOP);
}

void resumeService(TestBus& bus, const std::string& name) {
    const auto service = find(bus, name);
    if (service != bus.services.end())
        killProcess(service->process, SIGCONT);
}

void stopService(TestBus& bus, const std::string& name) {
    const auto service = find(bus, name);
    if (service == bus.services.end())
        return;
    stopProcess(service->process); // SIGKILL ends a stopped one too
    bus.services.erase(service);
}

void stopServices(TestBus& bus) {
    for (BusService& service : bus.services)
        stopProcess(service.process);
    bus.services.clear();
}

void addActivatableService(TestBus& bus, const std::string& name,
                           const std::vector<std::string>& argv) {
    // The bus splits the line as a shell would; no argument here has a quote.
    std::string exec;
    for (const std::string& argument : argv)
        exec += (exec.empty() ? "'" : " '") + argument + "'";
    std::ofstream(servicesDirectory(bus) + "/" + name + ".service")
        << "[D-BUS Service]\nName=" << name << "\nExec=" << exec << "\n";
    // Read now, not whenever the bus notices the file.
    if (DBusMessage* reply = callOnBus(bus.address, busMethod("ReloadConfig")))
        dbus_message_unref(reply);
}

std::vector<std::string> busNames(const std::string& address, NameList list) {
    std::vector<std::string> names;
    DBusMessage* reply = callOnBus(
        address, busMethod(list == NameList::Owned ? "ListNames" : "ListActivatableNames"));
    if (!reply)
        return names;
    char** array = nullptr;
    int count = 0;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &array, &count,
                              DBUS_TYPE_INVALID)) {
        names.assign(array, array + count);
        dbus_free_string_array(array);
    }
    dbus_message_unref(reply);
    return names;
}

bool nameHasOwner(const std::string& address, const std::string& name) {
    const std::vector<std::string> names = busNames(address, NameList::Owned);
    return std::find(names.begin(), names.end(), name) != names.end();
}

DBusMessage* callOnBus(const std::string& address, DBusMessage* message) {
    if (!message)
        return nullptr;
    DBusConnection* connection = connectTo(address);
    if (!connection) {
        dbus_message_unref(message);
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, message, 5000, &error);
    dbus_error_free(&error);
    dbus_message_unref(message);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return reply;
}

} // namespace power_testing
