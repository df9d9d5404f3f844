// A small JSON writer for quorpack's --json output: UTF-8, strings escaped, numbers exact.
#pragma once
#include <cstdint>
#include <string>

// Whole numbers of a smaller magnitude are exact in a double (2^53).
constexpr double kExactWholeLimit = 9007199254740992.0;

// The shortest text that reads back as the same double ("%g" style).
std::string ShortestNumberText(double value);

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  TJsonWriter& Key(const std::string& name);
  // Code page 1252 text, written as UTF-8 with every control character (C0, DEL, C1) escaped.
  TJsonWriter& String(const std::string& cp1252);
  TJsonWriter& Number(int64_t value);
  TJsonWriter& Number(double value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& Null();
  const std::string& Text() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool needComma_ = false;
};
