import QtQuick
import Mavelo

// The video tool's centre column as the page lays it out: the open product,
// the product list, and the list's sheet opened when the seller asks for it.
VideoCenter {
    required property WorkbenchModel m

    tool: m.video
    product: m.product
    productList: m.productList
    onProductListWanted: m.productListOpen = true
}
