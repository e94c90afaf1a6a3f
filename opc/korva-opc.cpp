// korva-opc: looks at a PLC the way the station does, for the plant's IT. Browse a server's items, read, write or
// watch one, through the same OPC UA client, server names, security and item names as the station's OPC library;
// show the client's certificate, list, trust and remove server certificates.

#include "OpcSettings.h"
#include "OpcValues.h"
#include "UaBrowse.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <termios.h>
#include <unistd.h>

using namespace korva::opc;
using namespace std::chrono_literals;

namespace {

// main returns one of these as the process exit code, matching the list at the end of kUsage;
// connect returns 0 (Ok) on success so that main can test its result as a boolean.
enum Exit { Ok = 0, Usage = 1, Unreachable = 2, ItemError = 3, ValueRefused = 4, NotFound = 5 };

constexpr char kUsage[] = R"(usage: korva-opc [options] browse SERVER
       korva-opc [options] read SERVER ITEM
       korva-opc [options] write SERVER ITEM VALUE
       korva-opc [options] watch SERVER ITEM
       korva-opc cert show                  the client's own certificate (made now if there is none)
       korva-opc cert list                  the trusted and the rejected server certificates
       korva-opc cert trust THUMBPRINT|FILE trust a rejected certificate, or one from a DER or PEM file
       korva-opc cert remove THUMBPRINT     forget a trusted or rejected certificate

SERVER      an opc.tcp://host:port address, or a server name of the station settings ([opcServers])
ITEM        a node id (ns=2;s=Esteira.LeituraPronta) or a bare name in the default namespace
VALUE       converted to the item's own type: "1" to an integer item is the number 1
THUMBPRINT  a certificate's SHA-1 thumbprint in hexadecimal (its first 8 digits or more), as messages name it

options:
  --timeout MS     how long to wait for the server (default: the station settings, else 3000)
  --namespace N    the namespace of bare item names (default: the station settings, else 2)
  --policy P       None, Basic256Sha256 or Aes128_Sha256_RsaOaep (default: the station settings, else None)
  --mode M         None, Sign or SignAndEncrypt (default: the station settings, else None)
  --user NAME      a session of that user (default: the station settings, else anonymous); the password comes from
                   KORVA_OPC_PASSWORD, else from the station settings, else it is asked on the terminal
  --interval MS    watch: how often to read (default 200)
  --count N        watch: stop after N changes
  -v, --verbose    read: also the type, the quality and the time stamp

certificates: in ~/.config/korva/opc (KORVA_OPC_PKI chooses another folder)
exit codes: 0 done, 1 bad usage, 2 server unreachable or refused, 3 unknown or unreadable item, 4 value refused,
            5 no such certificate
)";

// Set only by the SIGINT and SIGTERM handlers installed in main and read by watch's loop between
// reads, so an interrupt ends watching after the current read or sleep rather than killing the
// process before it disconnects.
std::atomic<bool> g_stop { false };

struct Options
{
    std::string command, server, item, value;
    OpcSettings settings;
    int intervalMs = 200;
    // -1 means no limit: watch keeps going while count is negative or fewer changes than count
    // have been printed.
    long count = -1;
    bool verbose = false;
};

// Accepts only a whole decimal text: "12" gives 12, while "12x" and "" are refused because end
// must reach the terminator and must have moved past the start; callers check the range
// themselves.
bool number(const char *text, long &out)
{
    char *end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && *end == '\0' && end != text;
}

// From the terminal, without echo.
std::string askPassword(const std::string &user)
{
    // The prompt goes to stderr so that stdout keeps only the tool's results.
    std::fprintf(stderr, "password of %s: ", user.c_str());
    termios saved {};
    // Echo is switched off only when stdin is a terminal, and the saved settings are put back
    // after the line is read; input ends at a newline or EOF, and the newline is not kept.
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    for (int c; (c = std::getchar()) != EOF && c != '\n';)
        password += char(c);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    return password;
}

// Returns nullopt for any bad usage, and main then prints kUsage; options may stand before,
// between or after the words.
std::optional<Options> parse(int argc, char **argv)
{
    Options options;
    std::vector<std::string> words;
    // -1 marks a value that was not given, so only values actually passed override the station
    // settings further down.
    long timeout = -1, ns = -1, interval = -1;
    std::optional<std::string> policy, mode, user;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // take moves i past the option's value, so the loop never sees the value as a word; it
        // fails when the option is the last argument or its value is not a number.
        const auto take = [&](long &out) { return i + 1 < argc && number(argv[++i], out); };
        const auto text = [&](std::optional<std::string> &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--policy" || arg == "--mode" || arg == "--user") {
            if (!text(arg == "--policy" ? policy : arg == "--mode" ? mode : user))
                return std::nullopt;
        } else if (arg == "--timeout") {
            if (!take(timeout) || timeout <= 0)
                return std::nullopt;
        } else if (arg == "--namespace") {
            if (!take(ns) || ns < 0 || ns > 65535)
                return std::nullopt;
        } else if (arg == "--interval") {
            if (!take(interval) || interval <= 0)
                return std::nullopt;
        } else if (arg == "--count") {
            if (!take(options.count) || options.count <= 0)
                return std::nullopt;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (arg.starts_with("-") && arg.size() > 1 && words.size() < 3) {
            return std::nullopt;
        } else {
            words.push_back(arg);
        }
    }
    // Certificate commands need no server, so the station settings are not loaded for them.
    if (!words.empty() && words[0] == "cert") {
        const bool one = words.size() == 2 && (words[1] == "show" || words[1] == "list");
        const bool two = words.size() == 3 && (words[1] == "trust" || words[1] == "remove");
        if (!one && !two)
            return std::nullopt;
        options.command = words[0] + " " + words[1];
        options.item = two ? words[2] : "";
        return options;
    }
    // needed is the word count including the command: "read S I" needs 3; an unknown command gives
    // 0 and is refused like a wrong count.
    const size_t needed = words.empty()             ? 0
        : words[0] == "browse"                      ? 2
        : words[0] == "read" || words[0] == "watch" ? 3
        : words[0] == "write"                       ? 4
                                                    : 0;
    if (needed == 0 || words.size() != needed)
        return std::nullopt;
    options.command = words[0];
    options.server = words[1];
    options.item = needed > 2 ? words[2] : "";
    options.value = needed > 3 ? words[3] : "";
    // The server word is looked up as given, whether a name of the station settings or an address.
    options.settings = opcSettings(options.server);
    // Only the security parts given on the command line change; the others keep the settings'
    // current policy, mode and user, and the settings' earlier error is dropped so that connect's
    // firstError check reports only what is set from here on.
    if (policy || mode || user) {
        const ua::ClientSecurity current = options.settings.security;
        options.settings.error.clear();
        setSecurity(options.settings, policy.value_or(current.policy->name),
            mode.value_or(ua::securityModeName(current.mode)), user.value_or(current.userName));
        // The settings' password is that user's alone.
        if (options.settings.security.userName != current.userName) {
            options.settings.passwordError.clear();
            // Without the environment variable the old password is dropped for the new user, so
            // the terminal prompt below asks for it.
            if (!std::getenv("KORVA_OPC_PASSWORD"))
                options.settings.security.password.clear();
        }
    }
    // Asks only when a user is named without a password, no password error is pending, the
    // environment supplies none and stdin is a terminal; otherwise the session goes ahead with the
    // password it has.
    if (!options.settings.security.userName.empty() && options.settings.security.password.empty()
        && options.settings.passwordError.empty() && !std::getenv("KORVA_OPC_PASSWORD") && isatty(STDIN_FILENO))
        options.settings.security.password = askPassword(options.settings.security.userName);
    if (timeout > 0)
        options.settings.timeout = std::chrono::milliseconds(timeout);
    if (ns >= 0)
        options.settings.defaultNamespace = uint16_t(ns);
    if (interval > 0)
        options.intervalMs = int(interval);
    return options;
}

// Each call starts a fresh timeout from now, so every step given its own deadline gets the full
// timeout; browse instead shares one deadline across all its steps.
ua::Deadline deadline(const Options &options)
{
    return ua::Clock::now() + options.settings.timeout;
}

void complain(const std::string &text)
{
    std::fprintf(stderr, "korva-opc: %s\n", text.c_str());
}

// A missing address means the server word was neither an address nor a known name, which is
// reported as unreachable; an error in the settings counts as bad usage and stops before any
// connection is tried.
int connect(ua::Client &client, const Options &options)
{
    if (options.settings.url.empty()) {
        complain("unknown server \"" + options.server
            + "\": give an opc.tcp://host:port address or a name of [opcServers] in the station settings");
        return Unreachable;
    }
    if (const std::string error = options.settings.firstError(); !error.empty()) {
        complain(error);
        return Usage;
    }
    try {
        client.connect(options.settings.url, deadline(options));
        return Ok;
    } catch (const ua::Error &error) {
        complain("cannot connect to " + options.settings.url + ": " + error.what());
        return Unreachable;
    }
}

// The item's data type and current value, read together.
struct ItemState
{
    ua::NodeId node;
    ua::DataValue dataType, value;
    // Prefers the item's DataType attribute when it reads good and parses as a namespace-0 numeric
    // id within the built-in range: "i=6" gives BuiltinType(6). Otherwise it falls back to the
    // value's own type, and Null for an array.
    ua::BuiltinType type() const
    {
        const auto id = ua::parseNodeId(dataType.value.text, 0);
        if (!ua::isBad(dataType.status) && id && id->ns == 0 && id->kind == ua::NodeId::Kind::Numeric
            && id->numeric >= 1 && id->numeric <= ua::kLastBuiltinType)
            return ua::BuiltinType(id->numeric);
        return value.value.isArray ? ua::BuiltinType::Null : value.value.type;
    }
};

// Reads two attributes per node, DataType then Value, for at most 200 nodes (400 reads) per
// request; results come in pairs, so result i belongs to node start + i/2: at start 200, result 6
// is node 203.
std::vector<ItemState> readItems(ua::Client &client, const std::vector<ua::NodeId> &nodes, ua::Deadline until)
{
    std::vector<ItemState> states;
    constexpr size_t batch = 200;
    for (size_t start = 0; start < nodes.size(); start += batch) {
        std::vector<ua::ReadValueId> request;
        for (size_t i = start; i < std::min(nodes.size(), start + batch); ++i) {
            request.push_back({ nodes[i], ua::attribute::DataType });
            request.push_back({ nodes[i], ua::attribute::Value });
        }
        const auto values = client.read(request, until);
        for (size_t i = 0; i < values.size(); i += 2)
            states.push_back({ nodes[start + i / 2], values[i], values[i + 1] });
    }
    return states;
}

// A bad status is shown as its name in parentheses, a scalar Boolean as true or false, and
// anything else as variantText gives it.
std::string shown(const ua::DataValue &value)
{
    if (ua::isBad(value.status))
        return "(" + ua::statusName(value.status) + ")";
    if (!value.value.isArray && value.value.type == ua::BuiltinType::Boolean)
        return value.value.boolean ? "true" : "false";
    return variantText(value.value);
}

// A bare name takes the default namespace; a text that does not parse is reported here, so callers
// only return an error code.
std::optional<ua::NodeId> itemNode(const Options &options)
{
    const auto node = ua::parseNodeId(options.item, options.settings.defaultNamespace);
    if (!node)
        complain("not an item name: " + options.item);
    return node;
}

// One line of a listing: line breaks shown as "\n", a long text cut with its length.
std::string oneLine(const std::string &text)
{
    // The cut is made before escaping, so a line may run past 60 characters once "\n" is spelled
    // out; the count shows the full length: a 100-character text prints 60 characters, then "...
    // (100 characters)".
    constexpr size_t width = 60;
    std::string line;
    for (const char c : text.substr(0, width))
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    if (text.size() > width)
        line += "... (" + std::to_string(text.size()) + " characters)";
    return line;
}

// One deadline covers both the browse and every read of its results; the item count goes to stderr
// so stdout holds only the listing.
int browse(ua::Client &client, const Options &options)
{
    const auto until = deadline(options);
    const auto states = readItems(client, ua::browseVariables(client, until), until);
    for (const auto &state : states)
        std::printf("%-40s %-10s %s\n", ua::itemName(state.node, options.settings.defaultNamespace).c_str(),
            ua::builtinTypeName(state.type()), oneLine(shown(state.value)).c_str());
    std::fprintf(stderr, "%zu items\n", states.size());
    return Ok;
}

std::optional<ItemState> readItem(ua::Client &client, const Options &options)
{
    const auto node = itemNode(options);
    if (!node)
        return std::nullopt;
    // A single node gives a single state, so front() is that node's.
    auto state = readItems(client, { *node }, deadline(options)).front();
    // The DataType read decides whether the item exists; BadNodeIdUnknown is matched on the high
    // 16 bits only, so sub-code bits in the low word do not hide the hint.
    if (ua::isBad(state.dataType.status)) {
        complain(options.item + ": " + ua::statusName(state.dataType.status)
            + ((state.dataType.status & 0xFFFF0000u) == ua::status::BadNodeIdUnknown ? " (the server has no such item)"
                                                                                     : ""));
        return std::nullopt;
    }
    return state;
}

// A bad value status fails the read even when the item exists; with --verbose the source time
// stamp is preferred, then the server's, and 0 for both prints "none".
int read(ua::Client &client, const Options &options)
{
    const auto state = readItem(client, options);
    if (!state)
        return ItemError;
    if (ua::isBad(state->value.status)) {
        complain(options.item + ": " + ua::statusName(state->value.status));
        return ItemError;
    }
    std::printf("%s\n", shown(state->value).c_str());
    if (options.verbose) {
        const int64_t stamp
            = state->value.sourceTimestamp ? state->value.sourceTimestamp : state->value.serverTimestamp;
        std::printf("type %s, quality %s, time %s\n", ua::builtinTypeName(state->type()),
            ua::statusName(state->value.status).c_str(), stamp ? isoDateTime(stamp).c_str() : "none");
    }
    return Ok;
}

// The item is read first so that the text is converted to its own type; a text that does not
// convert fails without writing, and a refusal by the server gives the same exit code.
int write(ua::Client &client, const Options &options)
{
    const auto state = readItem(client, options);
    if (!state)
        return ItemError;
    const auto value = variantFromText(options.value, state->type());
    if (!value) {
        complain(
            "\"" + options.value + "\" does not fit " + options.item + " (" + ua::builtinTypeName(state->type()) + ")");
        return ValueRefused;
    }
    const auto results = client.write({ { state->node, *value } }, deadline(options));
    if (!ua::isGood(results.front())) {
        complain("the server refused the value: " + ua::statusName(results.front()));
        return ValueRefused;
    }
    return Ok;
}

// Local wall-clock time as HH:MM:SS.mmm; the milliseconds are the epoch milliseconds modulo 1000,
// for example 1234567 ms gives 567.
std::string clockText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts {};
    localtime_r(&seconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts.tm_hour, parts.tm_min, parts.tm_sec, int(millis));
    return text;
}

// Prints the value at the start and at every change; a lost server is reconnected once a second.
int watch(ua::Client &client, const Options &options)
{
    const auto node = itemNode(options);
    if (!node)
        return ItemError;
    // last starts empty, so the first read always prints and counts as a change: with --count 1
    // only the initial value is printed.
    std::optional<std::string> last;
    long changes = 0;
    while (!g_stop && (options.count < 0 || changes < options.count)) {
        try {
            if (!client.connected()) {
                client.connect(options.settings.url, deadline(options));
                std::printf("%s reconnected\n", clockText().c_str());
            }
            const auto value = client.read({ { *node } }, deadline(options)).front();
            const std::string text = shown(value);
            if (text != last) {
                std::printf("%s %s = %s\n", clockText().c_str(), options.item.c_str(), text.c_str());
                std::fflush(stdout);
                last = text;
                ++changes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
        } catch (const ua::Error &error) {
            // "(lost)" is printed once per outage; setting last to it also makes the first value
            // after reconnecting print as a change, even if it is the same as before the loss.
            if (last != std::string("(lost)")) {
                std::printf("%s connection lost: %s\n", clockText().c_str(), error.what());
                std::fflush(stdout);
                last = "(lost)";
            }
            std::this_thread::sleep_for(1s);
        }
    }
    return Ok;
}

// The date in UTC of a count of seconds since the epoch, as "YYYY-MM-DD".
std::string day(int64_t seconds)
{
    char text[32];
    const std::time_t t = std::time_t(seconds);
    std::tm parts {};
    gmtime_r(&t, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// One line per certificate: thumbprint, subject, validity days and, when present, the application
// URI.
void describe(const ua::crypto::Certificate &certificate)
{
    std::printf("%s  %s  valid %s to %s%s\n", certificate.thumbprintHex().c_str(), certificate.subject().c_str(),
        day(certificate.notBefore()).c_str(), day(certificate.notAfter()).c_str(),
        certificate.applicationUri().empty() ? "" : ("  " + certificate.applicationUri()).c_str());
}

// The whole file as bytes; nullopt only when it cannot be opened.
std::optional<std::string> readFile(const std::string &name)
{
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// The argument of trust is first looked up as a rejected certificate's thumbprint and only then
// read as a DER or PEM file; remove reporting zero certificates, or any ua::Error such as a file
// that is not a certificate, gives NotFound.
int certificates(const Options &options)
{
    const ua::CertificateStore store;
    try {
        if (options.command == "cert show") {
            const auto own = store.own();
            describe(own.certificate);
            std::printf("%s/own/certificate.der\n", store.folder().c_str());
        } else if (options.command == "cert list") {
            for (const char *kind : { "trusted", "rejected" }) {
                const auto list = std::string(kind) == "trusted" ? store.trusted() : store.rejected();
                std::printf("%s (%zu):\n", kind, list.size());
                for (const auto &certificate : list)
                    describe(certificate);
            }
        } else if (options.command == "cert trust") {
            std::optional<ua::crypto::Certificate> certificate = store.findRejected(options.item);
            if (!certificate) {
                const auto bytes = readFile(options.item);
                if (!bytes) {
                    complain("no rejected certificate " + options.item + " and no such file (korva-opc cert list)");
                    return NotFound;
                }
                certificate = ua::crypto::Certificate::fromPemOrDer(*bytes);
            }
            store.trust(*certificate);
            std::printf("trusted: ");
            describe(*certificate);
        } else if (store.remove(options.item) == 0) {
            complain("no certificate " + options.item + " (korva-opc cert list)");
            return NotFound;
        }
    } catch (const ua::Error &error) {
        complain(error.what());
        return NotFound;
    }
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return Usage;
    }
    // The lambdas capture nothing, so they convert to the plain function pointers std::signal
    // takes; they only set the flag.
    std::signal(SIGINT, [](int) { g_stop = true; });
    std::signal(SIGTERM, [](int) { g_stop = true; });
    // Certificate commands return before any client is made or connection tried.
    if (options->command.starts_with("cert "))
        return certificates(*options);

    ua::Client client(options->settings.clientSettings(60000, "korva-opc tool"));
    if (const int failed = connect(client, *options))
        return failed;
    int result = Ok;
    try {
        if (options->command == "browse")
            result = browse(client, *options);
        else if (options->command == "read")
            result = read(client, *options);
        else if (options->command == "write")
            result = write(client, *options);
        else
            result = watch(client, *options);
    } catch (const ua::Error &error) {
        complain(error.what());
        // An error that leaves the client connected is blamed on the item; one that dropped the
        // connection counts as unreachable.
        result = client.connected() ? ItemError : Unreachable;
    }
    // Disconnects with a fresh timeout, after errors too.
    client.disconnect(deadline(*options));
    return result;
}
