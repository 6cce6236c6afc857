/*
 * Holds the icon's resource number, apart from any class declaration.
 */
#pragma once
#define IDI_CONTROL 100
