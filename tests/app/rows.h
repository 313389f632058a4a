// Table-driven cases are named after their row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace rows {

template <class Row>
std::string Name(const ::testing::TestParamInfo<Row>& info) {
  return info.param.name;
}

}  // namespace rows
