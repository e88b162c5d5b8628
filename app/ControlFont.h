#pragma once
// The one font family of every control: "Tahoma" (where it is missing the toolkit falls back to a
// sans face), Swiss family, normal style, not underlined, default encoding.
#include <wx/font.h>

inline wxFont ControlFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, wxT("Tahoma"));
}
