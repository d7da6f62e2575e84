// The base test library: a counter in its one data segment.
#pragma once

__attribute__((visibility("default"))) int KtBaseBump();
