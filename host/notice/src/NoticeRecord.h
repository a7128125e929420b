#pragma once
// The notice service's answer body and the records in it.
#include <string>
#include <vector>

#include "mvSOAP.h"

namespace mvsoap {

// Every <Notice> of the body, in order; false when the body is not well-formed XML (the
// records read before the fault are dropped too: a broken answer counts as none).
bool ParseNoticeBody(const std::string& body, std::vector<GET_NOTICE>& records);

}  // namespace mvsoap
