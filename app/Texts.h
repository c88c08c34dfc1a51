// The languages of the main window's text table (resources/TextTable.cpp).
#pragma once

#include "platform/siLang.h"
#include "resources/Languages.h"
#include "resources/TextTable.h"
