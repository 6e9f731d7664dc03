#pragma once

// The parts a module's form declares as members, named without their headers.

namespace kvl {
class ChoiceComboBox;
class DataGrid;
class DataSet;
class DataSource;
class GridColumn;
class GridView;
class LookupComboBox;
class SkinController;
class StyleController;
} // namespace kvl
