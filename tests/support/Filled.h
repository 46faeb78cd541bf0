#pragma once
// The first or last element of what the program under test filled (log lines, frames, boxes, rows,
// status texts), taken where no ASSERT can stop the test first (a helper or a lambda that returns
// a value): when it filled nothing, the test fails there, naming what was empty, and goes on with
// an empty element instead of reading past the end and taking the whole test program down.

#include <gtest/gtest.h>

template <class List> typename List::value_type FirstOf(const List& filled, const char* what) {
    if (filled.empty()) {
        ADD_FAILURE() << what << ": none, where one was expected";
        return {};
    }
    return filled.front();
}

template <class List> typename List::value_type LastOf(const List& filled, const char* what) {
    if (filled.empty()) {
        ADD_FAILURE() << what << ": none, where one was expected";
        return {};
    }
    return filled.back();
}
