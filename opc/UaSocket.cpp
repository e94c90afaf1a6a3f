#include "UaSocket.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::opc::ua {

namespace {

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

int remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

[[noreturn]] void failed(const std::string &what, int error)
{
    throw Error(status::BadCommunicationError, what + ": " + std::strerror(error));
}

// A name look-up in its own request, so that a slow name server cannot hold the caller past its deadline. A look-up
// that can neither finish nor be cancelled in time keeps its small request alive for the resolver to finish with.
AddressList lookUp(const EndpointAddress &address, Deadline deadline)
{
    const std::string service = std::to_string(address.port);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *result = nullptr;
    if (getaddrinfo(address.host.c_str(), service.c_str(), &hints, &result) == 0)
        return AddressList(result, freeaddrinfo);

    struct Request
    {
        std::string host, service;
        addrinfo hints {};
        gaicb request {};
    };
    auto request = std::make_unique<Request>();
    request->host = address.host;
    request->service = service;
    request->hints.ai_family = AF_UNSPEC;
    request->hints.ai_socktype = SOCK_STREAM;
    request->hints.ai_flags = AI_NUMERICSERV;
    request->request.ar_name = request->host.c_str();
    request->request.ar_service = request->service.c_str();
    request->request.ar_request = &request->hints;
    gaicb *list[] = { &request->request };
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
        throw Error(status::BadCommunicationError, "cannot look up " + address.host);
    while (gai_error(&request->request) == EAI_INPROGRESS) {
        const int ms = remainingMs(deadline);
        if (ms == 0)
            break;
        const timespec wait { ms / 1000, long(ms % 1000) * 1000000L };
        gai_suspend(list, 1, &wait);
    }
    const int outcome = gai_error(&request->request);
    if (outcome == EAI_INPROGRESS) {
        if (gai_cancel(&request->request) == EAI_NOTCANCELED)
            (void)request.release();
        throw Error(status::BadTimeout, "looking up " + address.host + " took too long");
    }
    if (outcome != 0)
        throw Error(status::BadCommunicationError, "cannot look up " + address.host + ": " + gai_strerror(outcome));
    return AddressList(request->request.ar_result, freeaddrinfo);
}

} // namespace

std::optional<EndpointAddress> parseEndpointUrl(std::string_view url)
{
    constexpr std::string_view scheme = "opc.tcp://";
    if (url.size() <= scheme.size())
        return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    rest = rest.substr(0, rest.find('/'));
    EndpointAddress address;
    std::string_view port;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        address.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':')
                return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        const auto colon = rest.rfind(':');
        address.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos)
            port = rest.substr(colon + 1);
    }
    if (address.host.empty())
        return std::nullopt;
    if (!port.empty()) {
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
        if (error != std::errc() || end != port.data() + port.size() || address.port == 0)
            return std::nullopt;
    } else if (rest.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    return address;
}

Socket::~Socket()
{
    close();
}

void Socket::close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Socket::wait(short events, Deadline deadline, const char *what)
{
    for (;;) {
        const int ms = remainingMs(deadline);
        if (ms == 0)
            throw Error(status::BadTimeout, std::string("no answer in time while ") + what);
        pollfd fd { m_fd, events, 0 };
        const int ready = ::poll(&fd, 1, ms);
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            failed(what, errno);
    }
}

void Socket::connect(const EndpointAddress &address, Deadline deadline)
{
    close();
    const AddressList addresses = lookUp(address, deadline);
    std::string lastError = "no address";
    for (const addrinfo *a = addresses.get(); a; a = a->ai_next) {
        m_fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (m_fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        if (::connect(m_fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastError = std::strerror(errno);
            close();
            continue;
        }
        wait(POLLOUT, deadline, "connecting");
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            lastError = std::strerror(error);
            close();
            continue;
        }
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return;
    }
    throw Error(status::BadCommunicationError,
        "cannot connect to " + address.host + ":" + std::to_string(address.port) + ": " + lastError);
}

void Socket::send(std::string_view bytes, Deadline deadline)
{
    while (!bytes.empty()) {
        if (m_fd < 0)
            throw Error(status::BadNotConnected, "not connected");
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(size_t(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait(POLLOUT, deadline, "sending");
        } else if (sent < 0 && errno != EINTR) {
            failed("sending", errno);
        }
    }
}

size_t Socket::receive(char *buffer, size_t size, Deadline deadline)
{
    for (;;) {
        if (m_fd < 0)
            throw Error(status::BadNotConnected, "not connected");
        const ssize_t got = ::recv(m_fd, buffer, size, 0);
        if (got > 0)
            return size_t(got);
        if (got == 0)
            throw Error(status::BadConnectionClosed, "the server closed the connection");
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            wait(POLLIN, deadline, "waiting for the server");
        else if (errno != EINTR)
            failed("receiving", errno);
    }
}

} // namespace korva::opc::ua
