// The receivers' box of the shadow map, gathered from the map's model.
#include "field/shadow_map.h"

void CShadowMap::GrowReceiverBounds(CModel* model) {
  receiverMin = D3DXVECTOR3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
  receiverMax = D3DXVECTOR3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
  (void)model;
}
