#pragma once
// Text set into the report's page and its plots, which are HTML and SVG.
#include <string>

// `text` with &, <, >, " and ' written as character references, for an element or an attribute.
std::string EscapeMarkup(const std::string& text);
