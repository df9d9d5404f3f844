// A small JSON writer for quorpack's --json output: UTF-8, strings escaped, numbers exact.
#pragma once
#include <cstdint>
#include <string>

namespace quorpack {

// Whole numbers of a smaller magnitude are exact in a double (2^53).
constexpr double kExactWholeLimit = 9007199254740992.0;

// The shortest text that reads back as the same double ("%g" style).
std::string ShortestNumberText(double value);

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(const std::string& name);
  // Code page 1252 text, written as UTF-8 with every control character (C0, DEL, C1) escaped.
  JsonWriter& String(const std::string& cp1252);
  JsonWriter& Number(int64_t value);
  JsonWriter& Number(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  const std::string& Text() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool needComma_ = false;
};

}  // namespace quorpack
