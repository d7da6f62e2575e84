// The module's data-segment state and the two tables
// the console keeps pointers to while the module is loaded.
#include "qfd.h"

QfdModule qfdModule = {};

const HELPCONTEXTTABLE qfdHelpContexts[] = {
    {1999, 20300, 0}, {1998, 20301, 0}, {701, 20135, 0}, {800, 20136, 0}, {709, 20139, 0},
    {702, 20140, 0},  {801, 20141, 0},  {707, 20142, 0}, {712, 20143, 0}, {802, 20144, 0},
    {710, 20145, 0},  {713, 20146, 0},  {803, 20147, 0}, {711, 20148, 0}, {703, 20149, 0},
    {804, 20150, 0},  {706, 20151, 0},  {806, 20152, 0}, {805, 20153, 0}, {807, 20158, 0},
    {714, 20154, 0},  {704, 20157, 0},  {750, 20201, 0}, {751, 20155, 0}, {752, 20156, 0},
    {705, 0, 0},      {0, 0, 0},  // readers stop at an all-zero row; without it they would run past
};

const STATUSTABLE qfdStatusTexts[] = {
    {10, 3115},   {11, 3114},   {2000, 3108}, {2015, 3109}, {2017, 3110},
    {2014, 3111}, {2019, 3112}, {2020, 3113}, {0, 0},
};

QFD_EXPORT HINSTANCE QFD_LIBINSTANCE() { return qfdModule.instance; }
