// The base of the platform's classes and its failure class.
#pragma once

#include "Api.h"

#include <exception>
#include <string>
#include <utility>

#pragma GCC visibility push(default)

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// The platform's failure class: a text message.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

#pragma GCC visibility pop
