#include "power/bus_open.h"

#include <condition_variable>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>

namespace layer {

namespace {

// What the opening thread and its caller share. Each holds it; the last one to
// let go frees it, so a caller gone at the deadline leaves nothing behind it.
struct PendingOpen {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;      // the library's open returned
    bool abandoned = false; // the caller stopped waiting: what comes is not taken
    DBusConnection* connection = nullptr;
};

void closeConnection(DBusConnection* connection) {
    if (!connection)
        return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// Touches nothing but `pending` and its own copy of the address: it may run on
// after the caller, the bus links and the program's statics are gone.
void openOnThread(std::shared_ptr<PendingOpen> pending, std::string address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    // A bus that goes away must not end the program.
    if (connection)
        dbus_connection_set_exit_on_disconnect(connection, FALSE);
    std::unique_lock<std::mutex> lock(pending->mutex);
    pending->done = true;
    if (pending->abandoned) {
        lock.unlock();
        closeConnection(connection);
        return;
    }
    pending->connection = connection;
    lock.unlock();
    pending->finished.notify_one();
}

} // namespace

OpenedBus openBusUntil(const std::string& address, std::chrono::steady_clock::time_point deadline) {
    // Two threads use the library from here on.
    if (!dbus_threads_init_default())
        return {nullptr, BusOpening::Failed};
    std::shared_ptr<PendingOpen> pending;
    try {
        pending = std::make_shared<PendingOpen>();
        std::thread(openOnThread, pending, address).detach();
    } catch (const std::system_error&) {
        return {nullptr, BusOpening::NoThread};
    } catch (const std::bad_alloc&) {
        return {nullptr, BusOpening::NoThread};
    }
    std::unique_lock<std::mutex> lock(pending->mutex);
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->done; })) {
        pending->abandoned = true;
        return {nullptr, BusOpening::TooLate};
    }
    DBusConnection* connection = pending->connection;
    return {connection, connection ? BusOpening::Opened : BusOpening::Failed};
}

} // namespace layer
