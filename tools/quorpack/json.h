// A small JSON writer for quorpack's --json output: UTF-8, strings escaped, numbers exact.
#pragma once
#include <cstdint>
#include <string>

// The shortest text that reads back as the same double ("%g" style).
std::string ShortestNumberText(double value);

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  TJsonWriter& Key(const std::string& name);
  // Code page 1252 text, written as UTF-8.
  TJsonWriter& String(const std::string& cp1252);
  TJsonWriter& Number(int64_t value);
  TJsonWriter& Number(double value);
  const std::string& Text() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool needComma_ = false;
};
