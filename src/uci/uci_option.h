#pragma once

#include <cstdint>
#include <string>

enum UciOptionType : std::int32_t { STRING = 0, SPIN = 1, COMBO = 2, CHECK = 3, BUTTON = 4 };

// One engine option as the protocol advertises it. Values are text for every
// type; users convert them when they need a number.
class UciOption {
public:
    UciOption() = default;
    UciOption(std::string name, UciOptionType type, std::string value, std::string defaultValue, std::int32_t min,
              std::int32_t max, std::string vars);
    UciOption(std::string name, UciOptionType type, std::string value, std::string defaultValue);
    UciOption(const UciOption&) = default;
    UciOption& operator=(const UciOption&) = default;
    virtual ~UciOption() = default;

    std::string getName() const { return name; }
    void setName(const std::string& text) { name = text; }
    UciOptionType getType() const { return type; }
    void setType(UciOptionType t) { type = t; }
    std::string getValue() const { return value; }
    void setValue(const std::string& text) { value = text; }
    std::string getDefaultValue() const { return defaultValue; }
    void setDefaultValue(const std::string& text) { defaultValue = text; }
    std::int32_t getMin() const { return min; }
    void setMin(std::int32_t n) { min = n; }
    std::int32_t getMax() const { return max; }
    void setMax(std::int32_t n) { max = n; }
    std::string getVars() const { return vars; }
    void setVars(const std::string& text) { vars = text; }

    // The advertisement line, which always shows the default, never the value.
    std::string toString() const;

private:
    std::string name;
    UciOptionType type = STRING;
    std::string value;
    std::string defaultValue;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::string vars;
};
