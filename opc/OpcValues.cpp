#include "OpcValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace korva::opc {

using ua::BuiltinType;
using ua::Variant;

namespace {

constexpr double kTicksPerDay = 864000000000.0;
constexpr double kDaysFrom1601To1899 = 109205.0; // 1601-01-01 to 1899-12-30

std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string hexText(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text += digits[uint8_t(c) >> 4];
        text += digits[uint8_t(c) & 15];
    }
    return text;
}

bool isInteger(BuiltinType type)
{
    return type >= BuiltinType::SByte && type <= BuiltinType::UInt64;
}

// The limits of an integer type (UInt64 limited to what int64_t holds).
std::pair<int64_t, int64_t> integerRange(BuiltinType type)
{
    switch (type) {
    case BuiltinType::SByte:
        return { -128, 127 };
    case BuiltinType::Byte:
        return { 0, 255 };
    case BuiltinType::Int16:
        return { -32768, 32767 };
    case BuiltinType::UInt16:
        return { 0, 65535 };
    case BuiltinType::Int32:
        return { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() };
    case BuiltinType::UInt32:
        return { 0, std::numeric_limits<uint32_t>::max() };
    case BuiltinType::UInt64:
        return { 0, std::numeric_limits<int64_t>::max() };
    default:
        return { std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() };
    }
}

std::optional<Variant> fromInteger(int64_t number, BuiltinType target)
{
    Variant value;
    value.type = target;
    if (target == BuiltinType::Boolean) {
        value.boolean = number != 0;
    } else if (isInteger(target)) {
        const auto [low, high] = integerRange(target);
        if (number < low || number > high)
            return std::nullopt;
        value.integer = number;
    } else if (target == BuiltinType::Float || target == BuiltinType::Double) {
        value.real = double(number);
    } else if (target == BuiltinType::String) {
        value.text = std::to_string(number);
    } else {
        return std::nullopt;
    }
    return value;
}

std::optional<Variant> fromReal(double number, BuiltinType target)
{
    if (target == BuiltinType::Float || target == BuiltinType::Double) {
        Variant value;
        value.type = target;
        value.real = number;
        return value;
    }
    if (target == BuiltinType::String) {
        Variant value;
        value.type = target;
        value.text = realText(number);
        return value;
    }
    // An integer or boolean item takes a whole number only.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return fromInteger(int64_t(number), target);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Copies text into a buffer of OPC_TEXT_SIZE, cut on a UTF-8 character boundary.
void copyText(const std::string &text, char (&buffer)[OPC_TEXT_SIZE])
{
    size_t length = std::min(text.size(), size_t(OPC_TEXT_SIZE - 1));
    if (length < text.size())
        while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

std::string isoDateTime(int64_t dateTime)
{
    // OPC UA's range of date-times: 1601-01-01 to 9999-12-31; a server's value beyond it is shown at the bound.
    dateTime = std::clamp<int64_t>(dateTime, 0, 2650467743999999999LL);
    const int64_t unix100ns = dateTime - 116444736000000000LL;
    const std::time_t seconds = std::time_t(unix100ns >= 0 ? unix100ns / 10000000 : (unix100ns - 9999999) / 10000000);
    const int64_t millis = (unix100ns - int64_t(seconds) * 10000000) / 10000;
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int(millis));
    return text;
}

std::string variantText(const Variant &value)
{
    if (value.isArray) {
        std::string text = "[";
        for (size_t i = 0; i < value.elements.size() && text.size() < OPC_TEXT_SIZE; ++i)
            text += (i ? ", " : "") + variantText(value.elements[i]);
        return text + "]";
    }
    if (value.type == BuiltinType::UInt64)
        return std::to_string(uint64_t(value.integer));
    if (isInteger(value.type))
        return std::to_string(value.integer);
    switch (value.type) {
    case BuiltinType::Boolean:
        return value.boolean ? "1" : "0";
    case BuiltinType::StatusCode:
        return ua::statusName(uint32_t(value.integer));
    case BuiltinType::Float:
    case BuiltinType::Double:
        return realText(value.real);
    case BuiltinType::DateTime:
        return isoDateTime(value.integer);
    case BuiltinType::ByteString:
        return hexText(value.text);
    default:
        return value.text;
    }
}

void fillValue(const Variant &value, OpcValue &out)
{
    std::memset(&out, 0, sizeof out);
    out.type = OPC_EMPTY;
    // Integers of every width (and status codes) as integers, but for a UInt64 that int64_t cannot hold.
    const bool integer = isInteger(value.type) || value.type == BuiltinType::StatusCode;
    if (!value.isArray && integer && !(value.type == BuiltinType::UInt64 && value.integer < 0)) {
        out.type = OPC_INTEGER;
        out.integer = value.integer;
        out.real = double(value.integer);
        copyText(variantText(value), out.text);
        return;
    }
    switch (value.isArray ? BuiltinType::String : value.type) {
    case BuiltinType::Null:
    case BuiltinType::ExtensionObject:
    case BuiltinType::DataValue:
    case BuiltinType::Variant:
    case BuiltinType::DiagnosticInfo:
        return;
    case BuiltinType::Boolean:
        out.type = OPC_BOOLEAN;
        out.boolean = value.boolean ? 1 : 0;
        out.integer = out.boolean;
        out.real = out.boolean;
        break;
    case BuiltinType::Float:
    case BuiltinType::Double:
        out.type = OPC_REAL;
        out.real = value.real;
        break;
    case BuiltinType::UInt64:
        out.type = OPC_REAL;
        out.real = double(uint64_t(value.integer));
        break;
    default:
        out.type = OPC_TEXT;
        break;
    }
    copyText(variantText(value), out.text);
}

std::optional<Variant> variantFromText(std::string_view text, BuiltinType target)
{
    if (target == BuiltinType::String) {
        Variant value;
        value.type = target;
        value.text = std::string(text);
        return value;
    }
    text = trimmed(text);
    if (target == BuiltinType::Boolean) {
        for (const auto word : { "true", "True", "TRUE" })
            if (text == word)
                return fromInteger(1, target);
        for (const auto word : { "false", "False", "FALSE" })
            if (text == word)
                return fromInteger(0, target);
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t integer = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty())
        return fromInteger(integer, target);
    // A real, with "." or the Brazilian ",".
    std::string decimal(text);
    if (decimal.find('.') == std::string::npos)
        for (auto &c : decimal)
            if (c == ',')
                c = '.';
    double real = 0;
    const auto parsed = std::from_chars(decimal.data(), decimal.data() + decimal.size(), real);
    if (parsed.ec == std::errc() && parsed.ptr == decimal.data() + decimal.size() && !decimal.empty())
        return fromReal(real, target);
    return std::nullopt;
}

std::optional<Variant> variantFromValue(const OpcValue &value, BuiltinType target)
{
    switch (value.type) {
    case OPC_INTEGER:
        return fromInteger(value.integer, target);
    case OPC_REAL:
        return fromReal(value.real, target);
    case OPC_BOOLEAN:
        return fromInteger(value.boolean ? 1 : 0, target);
    case OPC_TEXT:
        return variantFromText(std::string_view(value.text, strnlen(value.text, OPC_TEXT_SIZE)), target);
    default:
        return std::nullopt;
    }
}

int32_t qualityOf(uint32_t statusCode)
{
    if (ua::isBad(statusCode))
        return OPC_QUALITY_BAD;
    if (!ua::isGood(statusCode))
        return OPC_QUALITY_UNCERTAIN;
    return OPC_QUALITY_GOOD;
}

double fileTimeToVbDate(uint64_t fileTime)
{
    const double days = double(fileTime) / kTicksPerDay - kDaysFrom1601To1899;
    const double whole = std::floor(days);
    // Before 1899-12-30 the number is the (negative) day minus the time of day.
    return whole >= 0 ? days : whole - (days - whole);
}

} // namespace korva::opc
