#pragma once

// Between OPC UA's variants and the library's OpcValue, and the text forms of both.

#include "OpcClient.h"
#include "UaTypes.h"

namespace korva::opc {

// The text form of a value: integers in decimal, reals in their shortest exact form with ".", booleans "1" and "0",
// date-times in ISO 8601 UTC, byte strings in hexadecimal, arrays as "[a, b]".
std::string variantText(const ua::Variant &value);
// Fills every field of out from the value (see OpcValue).
void fillValue(const ua::Variant &value, OpcValue &out);
// The value for an item of the given data type, or nothing when it does not convert (a text that is no number for
// a numeric item, a number out of the type's range, a type this library does not write).
std::optional<ua::Variant> variantFromText(std::string_view text, ua::BuiltinType target);
std::optional<ua::Variant> variantFromValue(const OpcValue &value, ua::BuiltinType target);

int32_t qualityOf(uint32_t statusCode);
// Days since 1899-12-30 (the integer part's sign carries the date, the fraction is always the time of day).
double fileTimeToVbDate(uint64_t fileTime);
std::string isoDateTime(int64_t dateTime);

} // namespace korva::opc
